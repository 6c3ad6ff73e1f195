#include "DatasetFieldLinks.h"

#include "platform/text/FormatFloat.h"
#include "platform/text/NumberParsing.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace pdv {

namespace {

// Whether a masked box holds nothing but its literals ("-" of "#####-###").
bool onlyLiterals(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Sets the text only when it differs, so that the box being typed in keeps
// its cursor when the value it just wrote comes back.
void showText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

DatasetFieldLinks::DatasetFieldLinks(QObject* parent) : QObject(parent) {}

void DatasetFieldLinks::setDataset(Dataset* dataset)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, &DatasetFieldLinks::refresh);
        connect(dataset, &Dataset::rowsReset, this, &DatasetFieldLinks::refresh);
        connect(dataset, &Dataset::currentChanged, this, &DatasetFieldLinks::refresh);
        connect(dataset, &Dataset::rowChanged, this, [this](int recNo) {
            if (m_dataset && recNo == m_dataset->recNo())
                refresh();
        });
    }
    refresh();
}

void DatasetFieldLinks::linkText(QLineEdit* box, const QString& field)
{
    add({box, field, Kind::Text, {}});
    connect(box, &QLineEdit::textEdited, this, [this, box](const QString& text) {
        if (const Link* link = linkOf(box))
            write(*link, text.isEmpty() || (!box->inputMask().isEmpty() && onlyLiterals(text)) ? QVariant() : QVariant(text));
    });
}

void DatasetFieldLinks::linkNumber(QLineEdit* box, const QString& field, const QString& picture)
{
    add({box, field, Kind::Number, picture});
    connect(box, &QLineEdit::editingFinished, this, [this, box] {
        const Link* link = linkOf(box);
        if (!link || !box->isModified())
            return;
        box->setModified(false);
        const QString text = box->text().trimmed();
        const std::optional<double> number = ParseDouble(text);
        if (!text.isEmpty() && !number) {
            show(*link);
            return;
        }
        write(*link, number ? QVariant(*number) : QVariant());
    });
}

void DatasetFieldLinks::linkChoice(QComboBox* box, const QString& field)
{
    add({box, field, Kind::Choice, {}});
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        if (const Link* link = linkOf(box)) {
            const QVariant chosen = box->itemData(index);
            write(*link, chosen.isValid() && !chosen.toString().isEmpty() ? chosen : QVariant());
        }
    });
}

void DatasetFieldLinks::add(Link link)
{
    m_links.push_back(std::move(link));
    show(m_links.back());
}

const DatasetFieldLinks::Link* DatasetFieldLinks::linkOf(QObject* box) const
{
    if (m_showing)
        return nullptr;
    for (const Link& link : m_links)
        if (link.box == box)
            return &link;
    return nullptr;
}

void DatasetFieldLinks::refresh()
{
    for (const Link& link : m_links)
        show(link);
}

void DatasetFieldLinks::show(const Link& link)
{
    if (!link.box)
        return;
    const bool hasRow = m_dataset && m_dataset->isActive() && !m_dataset->isEmpty();
    const QVariant value = hasRow ? m_dataset->value(link.field) : QVariant();
    m_showing = true;
    switch (link.kind) {
    case Kind::Text:
        showText(static_cast<QLineEdit*>(link.box.data()), value.toString());
        break;
    case Kind::Number: {
        auto* box = static_cast<QLineEdit*>(link.box.data());
        // A number being typed is read when the box is left; until then
        // the typing stays as it is.
        if (!(box->hasFocus() && box->isModified()))
            showText(box, value.isNull() ? QString() : FormatFloat(link.picture, value.toDouble()));
        break;
    }
    case Kind::Choice: {
        auto* box = static_cast<QComboBox*>(link.box.data());
        const int index = value.isNull() ? -1 : box->findData(value.toString());
        box->setCurrentIndex(index >= 0 ? index : (value.isNull() ? box->findData(QString()) : -1));
        break;
    }
    }
    m_showing = false;
}

bool DatasetFieldLinks::write(const Link& link, const QVariant& value)
{
    Dataset* dataset = m_dataset;
    const bool writable = dataset && dataset->isActive() &&
                          (dataset->state() != Dataset::State::Browse || (!dataset->isEmpty() && dataset->edit()));
    if (!writable || !dataset->field(link.field).setValue(value)) {
        show(link);
        return false;
    }
    return true;
}

} // namespace pdv
