#include "ReportPropertyPanel.h"

#include "platform/report/ReportLayoutEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pdv {

namespace {

QString elementCaption(const ReportElement& element)
{
    switch (element.kind) {
    case ReportElement::Kind::Text:
        return QStringLiteral("Texto: ") + element.text;
    case ReportElement::Kind::Line:
        return QStringLiteral("Linha");
    case ReportElement::Kind::Box:
        return QStringLiteral("Retângulo");
    case ReportElement::Kind::Image:
        return QStringLiteral("Imagem");
    case ReportElement::Kind::Barcode:
        return QStringLiteral("Código de barras: ") + element.text;
    }
    return {};
}

QComboBox* newCombo(const QString& name, bool editable)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(editable);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// Fills an editable list of names without touching what it shows.
void offer(QComboBox* combo, const QStringList& names, const QString& shown)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(names);
    combo->setEditText(shown);
}

} // namespace

const QList<QPair<QString, QString>>& ReportPropertyPanel::SystemTexts()
{
    static const QList<QPair<QString, QString>> texts{
        {QStringLiteral("Número da página"), QStringLiteral("[PAGE]")},
        {QStringLiteral("Página X de Y"), QStringLiteral("Página [PAGE] de [PAGES]")},
        {QStringLiteral("Data da impressão"), QStringLiteral("[DATE]")},
        {QStringLiteral("Hora da impressão"), QStringLiteral("[TIME]")},
        {QStringLiteral("Quantidade de registros"), QStringLiteral("[COUNT]")},
    };
    return texts;
}

ReportPropertyPanel::ReportPropertyPanel(ReportLayoutEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    build();
    connectControls();
    refresh();
}

ReportPropertyPanel::~ReportPropertyPanel() = default;

QDoubleSpinBox* ReportPropertyPanel::addSpin(const QString& name, double maximum, double step)
{
    auto* spin = new QDoubleSpinBox;
    spin->setObjectName(name);
    spin->setRange(0, maximum);
    spin->setDecimals(2);
    spin->setSingleStep(step);
    // The value applies when the box is left, not at every typed digit.
    spin->setKeyboardTracking(false);
    return spin;
}

void ReportPropertyPanel::build()
{
    m_band = newCombo(QStringLiteral("cbxFaixa"), false);
    m_bandHeight = addSpin(QStringLiteral("spnAlturaFaixa"), 500, 1);
    m_columns = new QSpinBox;
    m_columns->setObjectName(QStringLiteral("spnColunas"));
    m_columns->setRange(1, 20);
    m_columns->setKeyboardTracking(false);
    m_columnWidth = addSpin(QStringLiteral("spnLarguraColuna"), 1000, 0.5);
    m_columnWidth->setSpecialValueText(QStringLiteral("Automática"));
    m_groupField = newCombo(QStringLiteral("cbxCampoGrupo"), true);
    m_element = newCombo(QStringLiteral("cbxElemento"), false);

    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("edtTexto"));
    m_field = newCombo(QStringLiteral("cbxCampo"), true);
    m_systemText = newCombo(QStringLiteral("cbxVariavel"), false);
    m_systemText->addItem(QString());
    for (const auto& [caption, text] : SystemTexts())
        m_systemText->addItem(caption, text);
    m_picture = new QLineEdit;
    m_picture->setObjectName(QStringLiteral("edtFormato"));
    m_picture->setToolTip(QStringLiteral("Números: #,##0.00   Datas: dd/MM/yyyy"));
    m_alignment = newCombo(QStringLiteral("cbxAlinhamento"), false);
    m_alignment->addItem(QStringLiteral("Esquerda"), static_cast<int>(ReportElement::Alignment::Left));
    m_alignment->addItem(QStringLiteral("Centro"), static_cast<int>(ReportElement::Alignment::Center));
    m_alignment->addItem(QStringLiteral("Direita"), static_cast<int>(ReportElement::Alignment::Right));
    m_fontSize = addSpin(QStringLiteral("spnFonte"), 72, 1);
    m_bold = new QCheckBox(QStringLiteral("Negrito"));
    m_bold->setObjectName(QStringLiteral("chkNegrito"));
    m_wordWrap = new QCheckBox(QStringLiteral("Quebrar linhas"));
    m_wordWrap->setObjectName(QStringLiteral("chkQuebrarLinhas"));
    m_penWidth = addSpin(QStringLiteral("spnEspessura"), 5, 0.1);
    m_barcodeType = newCombo(QStringLiteral("cbxCodigoBarras"), false);
    m_barcodeType->addItem(QStringLiteral("EAN-13"), static_cast<int>(ReportElement::BarcodeType::Ean13));
    m_barcodeType->addItem(QStringLiteral("Code 128"), static_cast<int>(ReportElement::BarcodeType::Code128));
    m_barcodeType->addItem(QStringLiteral("Code 39"), static_cast<int>(ReportElement::BarcodeType::Code39));
    m_x = addSpin(QStringLiteral("spnX"), 1000, 0.5);
    m_y = addSpin(QStringLiteral("spnY"), 1000, 0.5);
    m_width = addSpin(QStringLiteral("spnLargura"), 1000, 0.5);
    m_height = addSpin(QStringLiteral("spnAltura"), 1000, 0.5);

    auto* bandBox = new QGroupBox(QStringLiteral("Faixa"));
    auto* bandForm = new QFormLayout(bandBox);
    bandForm->addRow(QStringLiteral("Faixa:"), m_band);
    bandForm->addRow(QStringLiteral("Altura (mm):"), m_bandHeight);
    bandForm->addRow(QStringLiteral("Colunas:"), m_columns);
    bandForm->addRow(QStringLiteral("Largura da coluna (mm):"), m_columnWidth);
    bandForm->addRow(QStringLiteral("Campo do grupo:"), m_groupField);
    bandForm->addRow(QStringLiteral("Elemento:"), m_element);

    auto* elementBox = new QGroupBox(QStringLiteral("Elemento"));
    auto* elementForm = new QFormLayout(elementBox);
    elementForm->addRow(QStringLiteral("Texto:"), m_text);
    elementForm->addRow(QStringLiteral("Campo:"), m_field);
    elementForm->addRow(QStringLiteral("Variável:"), m_systemText);
    elementForm->addRow(QStringLiteral("Formato:"), m_picture);
    elementForm->addRow(QStringLiteral("Alinhamento:"), m_alignment);
    elementForm->addRow(QStringLiteral("Fonte (pt):"), m_fontSize);
    elementForm->addRow(QString(), m_bold);
    elementForm->addRow(QString(), m_wordWrap);
    elementForm->addRow(QStringLiteral("Espessura (mm):"), m_penWidth);
    elementForm->addRow(QStringLiteral("Código de barras:"), m_barcodeType);
    elementForm->addRow(QStringLiteral("Esquerda (mm):"), m_x);
    elementForm->addRow(QStringLiteral("Topo (mm):"), m_y);
    elementForm->addRow(QStringLiteral("Largura (mm):"), m_width);
    elementForm->addRow(QStringLiteral("Altura (mm):"), m_height);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bandBox);
    layout->addWidget(elementBox);
    layout->addStretch();
    setMinimumWidth(280);
}

void ReportPropertyPanel::connectControls()
{
    connect(&m_editor, &ReportLayoutEditor::layoutChanged, this, &ReportPropertyPanel::refresh);
    connect(&m_editor, &ReportLayoutEditor::selectionChanged, this, &ReportPropertyPanel::refresh);

    connect(m_band, &QComboBox::activated, this, [this](int index) {
        const std::vector<ReportBandRef> bands = m_editor.bands();
        if (index >= 0 && index < static_cast<int>(bands.size()))
            m_editor.setCurrentBand(bands[static_cast<size_t>(index)]);
    });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double height) {
        if (!m_refreshing)
            m_editor.setBandHeight(m_editor.currentBand(), height);
    });
    // A refused value (columns wider than the page) goes back to the band's.
    const auto applyColumns = [this] {
        if (!m_refreshing)
            m_editor.setBandColumns(m_editor.currentBand(), m_columns->value(), m_columnWidth->value());
        refresh();
    };
    connect(m_columns, &QSpinBox::valueChanged, this, applyColumns);
    connect(m_columnWidth, &QDoubleSpinBox::valueChanged, this, applyColumns);
    const auto applyGroupField = [this] {
        if (!m_refreshing && m_editor.currentBand().isGroupBand())
            m_editor.setGroupField(m_editor.currentBand().group, m_groupField->currentText());
        refresh();
    };
    connect(m_groupField, &QComboBox::textActivated, this, applyGroupField);
    connect(m_groupField->lineEdit(), &QLineEdit::editingFinished, this, applyGroupField);
    connect(m_element, &QComboBox::activated, this, [this](int index) {
        m_editor.selectElement({m_editor.currentBand(), m_element->itemData(index).toInt()});
    });

    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        if (m_text->isModified())
            m_editor.setSelectedText(m_text->text());
        refresh();
    });
    const auto applyField = [this] {
        const QString typed = m_field->currentText().trimmed();
        if (!m_refreshing && !typed.isEmpty() && typed != ReportLayoutEditor::fieldOf(m_text->text()))
            m_editor.setSelectedField(typed);
        refresh();
    };
    connect(m_field, &QComboBox::textActivated, this, applyField);
    connect(m_field->lineEdit(), &QLineEdit::editingFinished, this, applyField);
    connect(m_systemText, &QComboBox::activated, this, [this](int index) {
        const QString text = m_systemText->itemData(index).toString();
        if (!text.isEmpty())
            m_editor.setSelectedText(text);
        refresh();
    });
    connect(m_picture, &QLineEdit::editingFinished, this, [this] {
        if (m_picture->isModified())
            m_editor.setSelectedPicture(m_picture->text());
        refresh();
    });
    connect(m_alignment, &QComboBox::activated, this, [this](int index) {
        m_editor.setSelectedAlignment(static_cast<ReportElement::Alignment>(m_alignment->itemData(index).toInt()));
    });
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        if (!m_refreshing && !m_editor.setSelectedFontSize(size))
            refresh();
    });
    connect(m_bold, &QCheckBox::clicked, this, [this](bool on) { m_editor.setSelectedBold(on); });
    connect(m_wordWrap, &QCheckBox::clicked, this, [this](bool on) { m_editor.setSelectedWordWrap(on); });
    connect(m_penWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (!m_refreshing)
            m_editor.setSelectedPenWidth(mm);
    });
    connect(m_barcodeType, &QComboBox::activated, this, [this](int index) {
        m_editor.setSelectedBarcodeType(
            static_cast<ReportElement::BarcodeType>(m_barcodeType->itemData(index).toInt()));
    });
    for (QDoubleSpinBox* spin : {m_x, m_y, m_width, m_height})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ReportPropertyPanel::applyRect);
}

void ReportPropertyPanel::applyRect()
{
    if (m_refreshing)
        return;
    m_editor.setSelectedRect(QRectF(m_x->value(), m_y->value(), m_width->value(), m_height->value()));
    // The editor may have kept the element inside its band: show where.
    refresh();
}

void ReportPropertyPanel::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;

    const ReportBandRef current = m_editor.currentBand();
    {
        const QSignalBlocker blocker(m_band);
        m_band->clear();
        const std::vector<ReportBandRef> bands = m_editor.bands();
        for (int index = 0; index < static_cast<int>(bands.size()); ++index) {
            m_band->addItem(m_editor.bandCaption(bands[static_cast<size_t>(index)]));
            if (bands[static_cast<size_t>(index)] == current)
                m_band->setCurrentIndex(index);
        }
    }
    const ReportBand* band = m_editor.band(current);
    m_bandHeight->setValue(band ? band->heightMm : 0);
    const bool detailBand = band && current.kind == ReportBandRef::Kind::Detail;
    m_columns->setEnabled(detailBand);
    m_columnWidth->setEnabled(detailBand);
    m_columns->setValue(detailBand ? band->columns : 1);
    m_columnWidth->setValue(detailBand ? band->columnWidthMm : 0);
    const bool groupBand = current.isGroupBand() && band;
    m_groupField->setEnabled(groupBand);
    offer(m_groupField, m_editor.fieldNames(),
          groupBand ? m_editor.layout().groups[static_cast<size_t>(current.group)].field : QString());
    {
        const QSignalBlocker blocker(m_element);
        m_element->clear();
        m_element->addItem(QString(), -1);
        for (int index = 0; band && index < static_cast<int>(band->elements.size()); ++index) {
            m_element->addItem(elementCaption(band->elements[static_cast<size_t>(index)]), index);
            if (m_editor.selection() == ReportElementRef{current, index})
                m_element->setCurrentIndex(m_element->count() - 1);
        }
    }

    const ReportElement* element = m_editor.selectedElement();
    const bool textual = element && ReportLayoutEditor::hasText(*element);
    const bool isText = element && element->kind == ReportElement::Kind::Text;
    const bool drawn = element && (element->kind == ReportElement::Kind::Line ||
                                   element->kind == ReportElement::Kind::Box);
    m_text->setEnabled(textual);
    m_text->setText(textual ? element->text : QString());
    m_text->setModified(false);
    m_field->setEnabled(textual);
    offer(m_field, m_editor.fieldNames(), textual ? ReportLayoutEditor::fieldOf(element->text) : QString());
    m_systemText->setEnabled(isText);
    m_systemText->setCurrentIndex(0);
    for (int index = 1; isText && index < m_systemText->count(); ++index)
        if (m_systemText->itemData(index).toString() == element->text)
            m_systemText->setCurrentIndex(index);
    m_picture->setEnabled(isText);
    m_picture->setText(isText ? element->picture : QString());
    m_picture->setModified(false);
    m_alignment->setEnabled(isText);
    m_alignment->setCurrentIndex(isText ? m_alignment->findData(static_cast<int>(element->alignment)) : 0);
    m_fontSize->setEnabled(isText);
    m_fontSize->setValue(isText ? element->fontSize : 0);
    m_bold->setEnabled(isText);
    m_bold->setChecked(isText && element->bold);
    m_wordWrap->setEnabled(isText);
    m_wordWrap->setChecked(isText && element->wordWrap);
    m_penWidth->setEnabled(drawn);
    m_penWidth->setValue(drawn ? element->penWidthMm : 0);
    const bool barcode = element && element->kind == ReportElement::Kind::Barcode;
    m_barcodeType->setEnabled(barcode);
    m_barcodeType->setCurrentIndex(barcode ? m_barcodeType->findData(static_cast<int>(element->barcodeType)) : 0);
    const QRectF rect = element ? element->rect : QRectF();
    for (QDoubleSpinBox* spin : {m_x, m_y, m_width, m_height})
        spin->setEnabled(element != nullptr);
    m_x->setValue(rect.x());
    m_y->setValue(rect.y());
    m_width->setValue(rect.width());
    m_height->setValue(rect.height());

    m_refreshing = false;
}

} // namespace pdv
