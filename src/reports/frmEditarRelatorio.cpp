/*
 * Builds the window in which a report layout is edited and wires its tool bar, canvas and property
 * panel to one shared ReportLayoutEditor. Buttons either call the editor directly or go through
 * methods here that first ask for a file, a field or a confirmation. The editor's layoutChanged
 * and selectionChanged signals come back to updateButtons, which enables the buttons that depend
 * on the selection, the undo history and the current band. save hands the layout to the store and
 * marks the editor as saved, and canClose relies on that mark to decide whether to ask.
 */
#include "frmEditarRelatorio.h"

#include "ReportDesignCanvas.h"
#include "ReportLayoutStore.h"
#include "ReportPropertyPanel.h"

#include "data/dtmSistema.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcDesigner, "pdv.reports.designer")

// Where new elements of each kind start: a size that is easy to grab and
// resize; a line is horizontal.
QSizeF defaultSize(ReportNewElement kind)
{
    switch (kind) {
    case ReportNewElement::Text:
    case ReportNewElement::Field:
    case ReportNewElement::SystemText:
        return {40, 5};
    case ReportNewElement::Line:
        return {50, 0};
    case ReportNewElement::Box:
        return {40, 10};
    case ReportNewElement::Image:
        return {20, 20};
    case ReportNewElement::Barcode:
        return {40, 15};
    }
    return {40, 5};
}

// New elements are tried at the band's top, from the left, on this grid.
constexpr double PlacementStepMm = 5;

} // namespace

frmEditarRelatorio::frmEditarRelatorio(dtmSistema& sistema, const ReportLayout& layout,
                                       const QStringList& fieldNames, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmEditarRelatorio"), parent), m_editor(layout)
{
    setWindowTitle(QStringLiteral("Editar Relatório"));
    // Set before buildWindow, so the canvas and the panel are created on an editor that already
    // knows its fields.
    m_editor.setFieldNames(fieldNames);
    buildWindow();
    // Connected after buildWindow because updateButtons looks the buttons up by name and needs
    // them to exist. The direct call below sets their first state, since no signal has been
    // received yet.
    connect(&m_editor, &ReportLayoutEditor::layoutChanged, this, &frmEditarRelatorio::updateButtons);
    connect(&m_editor, &ReportLayoutEditor::selectionChanged, this, &frmEditarRelatorio::updateButtons);
    updateButtons();
    stbStatus()->setPanelText(0, layout.name);
}

frmEditarRelatorio::~frmEditarRelatorio() = default;

QToolButton* frmEditarRelatorio::addButton(QWidget* bar, const QString& name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip.isEmpty() ? text : tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(button);
    return button;
}

// Searches the whole window by object name and returns null when there is no such button.
// updateButtons depends on these names, so renaming btnExcluir, btnDesfazer or btnRemoverGrupo
// means changing it too.
QToolButton* frmEditarRelatorio::button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName);
}

void frmEditarRelatorio::buildWindow()
{
    auto* bar = new QWidget(body());
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);

    const struct {
        const char* name;
        const char* text;
        const char* tip;
        ReportNewElement kind;
    } adders[] = {
        {"btnTexto", "Texto", "Adicionar um texto fixo", ReportNewElement::Text},
        {"btnCampo", "Campo", "Adicionar um campo dos dados do relatório", ReportNewElement::Field},
        {"btnVariavel", "Variável", "Adicionar página, data ou hora da impressão", ReportNewElement::SystemText},
        {"btnLinha", "Linha", "Adicionar uma linha", ReportNewElement::Line},
        {"btnRetangulo", "Retângulo", "Adicionar um retângulo", ReportNewElement::Box},
        {"btnImagem", "Imagem", "Adicionar uma imagem de um arquivo", ReportNewElement::Image},
        {"btnCodigoBarras", "Código de Barras", "Adicionar um código de barras", ReportNewElement::Barcode},
    };
    for (const auto& adder : adders) {
        QToolButton* add = addButton(bar, QLatin1String(adder.name), QString::fromUtf8(adder.text),
                                     QString::fromUtf8(adder.tip));
        // Copied because the lambda outlives the loop and the local adders table.
        const ReportNewElement kind = adder.kind;
        connect(add, &QToolButton::clicked, this, [this, kind] { addToCurrentBand(kind); });
    }
    QToolButton* remove = addButton(bar, QStringLiteral("btnExcluir"), QStringLiteral("Excluir"),
                                    QStringLiteral("Excluir o elemento selecionado (Delete)"));
    connect(remove, &QToolButton::clicked, &m_editor, &ReportLayoutEditor::removeSelected);
    QToolButton* undo = addButton(bar, QStringLiteral("btnDesfazer"), QStringLiteral("Desfazer"),
                                  QStringLiteral("Desfazer a última alteração (Ctrl+Z)"));
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QToolButton::clicked, &m_editor, &ReportLayoutEditor::undo);
    QToolButton* addGroupButton = addButton(bar, QStringLiteral("btnAdicionarGrupo"), QStringLiteral("Adicionar Grupo"), {});
    connect(addGroupButton, &QToolButton::clicked, this, &frmEditarRelatorio::addGroup);
    QToolButton* removeGroupButton = addButton(bar, QStringLiteral("btnRemoverGrupo"), QStringLiteral("Remover Grupo"), {});
    connect(removeGroupButton, &QToolButton::clicked, this, &frmEditarRelatorio::removeCurrentGroup);
    QToolButton* saveButton = addButton(bar, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"),
                                        QStringLiteral("Salvar o layout do relatório (Ctrl+S)"));
    saveButton->setShortcut(QKeySequence::Save);
    connect(saveButton, &QToolButton::clicked, this, &frmEditarRelatorio::save);
    QToolButton* closeButton = addButton(bar, QStringLiteral("btnFechar"), QStringLiteral("Fechar"), {});
    connect(closeButton, &QToolButton::clicked, this, &frmEditarRelatorio::reject);
    barLayout->addStretch();

    // Created without a parent: setWidget below makes the scroll area its owner.
    m_canvas = new ReportDesignCanvas(m_editor);
    m_canvas->setObjectName(QStringLiteral("cnvLayout"));
    m_scroll = new QScrollArea(body());
    m_scroll->setWidget(m_canvas);
    m_scroll->setMinimumSize(820, 560);
    m_properties = new ReportPropertyPanel(m_editor, body());
    m_properties->setObjectName(QStringLiteral("pnlPropriedades"));
    // Activating an element takes the user straight to its text, selected so that typing replaces
    // it. Elements for which the panel disables the text box leave the focus where it is.
    connect(m_canvas, &ReportDesignCanvas::elementActivated, this, [this] {
        if (m_properties->edtTexto()->isEnabled()) {
            m_properties->edtTexto()->setFocus();
            m_properties->edtTexto()->selectAll();
        }
    });

    auto* work = new QHBoxLayout;
    work->addWidget(m_scroll, 1);
    work->addWidget(m_properties);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(bar);
    layout->addLayout(work);
}

void frmEditarRelatorio::updateButtons()
{
    button(QStringLiteral("btnExcluir"))->setEnabled(m_editor.selection().isValid());
    button(QStringLiteral("btnDesfazer"))->setEnabled(m_editor.canUndo());
    button(QStringLiteral("btnRemoverGrupo"))->setEnabled(m_editor.currentBand().isGroupBand());
}

QPointF frmEditarRelatorio::freePlaceIn(const ReportBandRef& bandRef, const QSizeF& size) const
{
    // A missing band skips the loop and yields the corner.
    const ReportBand* band = m_editor.band(bandRef);
    // A line has no height: give it some so that it cannot slip between elements.
    const QSizeF needed(std::max(size.width(), 1.0), std::max(size.height(), 1.0));
    // Tries x = 0, 5, 10 and so on while the element still fits in the width. With a 40 x 5
    // element already in the corner, a new text overlaps it from 0 to 35 and is placed at 40,
    // because rectangles that merely touch do not intersect. In a 190 mm wide layout the last x
    // tried for it is 150.
    for (double x = 0; band && x + needed.width() <= m_editor.printableWidthMm(); x += PlacementStepMm) {
        const QRectF candidate(QPointF(x, 0), needed);
        const bool taken = std::any_of(band->elements.begin(), band->elements.end(), [&](const ReportElement& e) {
            // Lines are 0 wide or high, and an empty rectangle meets nothing.
            const QRectF occupied(e.rect.topLeft(), e.rect.size().expandedTo(QSizeF(0.01, 0.01)));
            return candidate.intersects(occupied);
        });
        if (!taken)
            return candidate.topLeft();
    }
    return {0, 0};
}

ReportElementRef frmEditarRelatorio::addToCurrentBand(ReportNewElement kind)
{
    QByteArray image;
    if (kind == ReportNewElement::Image) {
        const QString path = Dialogs::instance().openFileName(
            QStringLiteral("Escolher Imagem"), QString(), QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (path.isEmpty())
            return {};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image = file.readAll();
        // A file that could not be opened leaves image empty, which does not decode either, so one
        // check and one message cover both cases. It runs before anything is added, so a bad file
        // leaves the layout untouched.
        if (QImage::fromData(image).isNull()) {
            Dialogs::instance().message(QStringLiteral("O arquivo \"%1\" não é uma imagem.").arg(path),
                                        Dialogs::Kind::Warning);
            return {};
        }
    }
    const ReportBandRef band = m_editor.currentBand();
    // The search pads a line to 50 x 1, but the element is added with its own size of 50 x 0.
    const ReportElementRef added =
        m_editor.addElement(kind, band, QRectF(freePlaceIn(band, defaultSize(kind)), defaultSize(kind)));
    if (added.isValid() && kind == ReportNewElement::Image) {
        // One undo step: the image belongs to the element just added.
        m_editor.setSelectedImage(image);
    }
    m_canvas->setFocus();
    return added;
}

bool frmEditarRelatorio::addGroup()
{
    const QString first = m_editor.fieldNames().isEmpty() ? QString() : m_editor.fieldNames().first();
    const std::optional<QString> field =
        Dialogs::instance().input(QStringLiteral("Adicionar Grupo"), QStringLiteral("Campo do grupo:"), first);
    if (!field || field->trimmed().isEmpty())
        return false;
    const int group = m_editor.addGroup(*field);
    // The index returned by addGroup addresses the new group's bands. Its header gets 8 mm and
    // becomes the current band, so the next element added goes into it.
    m_editor.setBandHeight({ReportBandRef::Kind::GroupHeader, group}, 8);
    m_editor.setCurrentBand({ReportBandRef::Kind::GroupHeader, group});
    return true;
}

bool frmEditarRelatorio::removeCurrentGroup()
{
    const ReportBandRef band = m_editor.currentBand();
    // Both tests must pass before the group index is used below: the band has to belong to a group
    // and still exist in the layout.
    if (!band.isGroupBand() || !m_editor.band(band))
        return false;
    const QString field = m_editor.layout().groups[static_cast<size_t>(band.group)].field;
    if (!Dialogs::instance().confirm(
            QStringLiteral("Remover o grupo \"%1\" com o seu cabeçalho e o seu rodapé?").arg(field)))
        return false;
    return m_editor.removeGroup(band.group);
}

bool frmEditarRelatorio::save()
{
    if (!ReportLayoutStore(sistema().tblRelatorios).save(m_editor.layout())) {
        // The database error was already shown by the connection.
        qCWarning(lcDesigner) << "layout not saved:" << m_editor.layout().name;
        stbStatus()->setPanelText(0, QStringLiteral("O layout não foi salvo."));
        return false;
    }
    // Marked as saved only after the store succeeds, so after a failure the changes still count as
    // unsaved and closing asks again.
    m_editor.markSaved();
    // Never reset: later unsaved edits do not undo the fact that a save took place.
    m_saved = true;
    stbStatus()->setPanelText(0, QStringLiteral("Layout salvo."));
    return true;
}

// Returning false keeps the window open. An unmodified layout closes without a question.
bool frmEditarRelatorio::canClose()
{
    if (!m_editor.isModified())
        return true;
    const Dialogs::Answer answer = Dialogs::instance().question(
        QStringLiteral("O layout do relatório foi alterado. Deseja salvar as alterações?"),
        {Dialogs::Answer::Yes, Dialogs::Answer::No, Dialogs::Answer::Cancel});
    switch (answer) {
    case Dialogs::Answer::Yes:
        // The result of the save decides, so a layout the database refused is not lost by closing.
        return save();
    case Dialogs::Answer::No:
        return true;
    // Ok is not among the answers offered; it is listed with Cancel to complete the switch and
    // also stays.
    case Dialogs::Answer::Ok:
    case Dialogs::Answer::Cancel:
        break;
    }
    return false;
}

} // namespace pdv
