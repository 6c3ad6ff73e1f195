#pragma once

#include "widgets/mstMaster.h"
#include "platform/report/ReportLayoutEditor.h"

class QScrollArea;
class QToolButton;

namespace pdv {

class ReportDesignCanvas;
class ReportPropertyPanel;

// The layout designer ("Editar Relatório"): the bands and elements of a
// report's layout on a canvas, a tool bar to add and remove elements and
// groups, and a property panel. The editing operations live on editor();
// the mouse, the keys, the tool bar and the panel all call them.
//
// "Salvar" writes the layout into the report's SIS_RELATORIOS row (by its
// template name), where every later preview of the report reads it.
// Closing with unsaved changes asks whether to save them: Yes saves (a
// failed save keeps the window open), No drops them, Cancel stays.
class frmEditarRelatorio final : public mstMaster {
    Q_OBJECT

public:
    // `fieldNames` are the fields of the report's data, offered for field
    // elements and groups (empty when unknown).
    frmEditarRelatorio(dtmSistema& sistema, const ReportLayout& layout, const QStringList& fieldNames,
                       QWidget* parent = nullptr);
    ~frmEditarRelatorio() override;

    ReportLayoutEditor& editor() { return m_editor; }
    const ReportLayout& layout() const { return m_editor.layout(); }

    // "Salvar"; false when the database refused (its error was shown).
    bool save();
    // Whether the layout was saved at least once while the window was open.
    bool wasSaved() const { return m_saved; }

    // The tool bar's add buttons: an element of `kind` in the current band,
    // along the band's top beside the elements there, selected. An
    // image asks for its file first; nothing is added when none is chosen
    // or it is not an image. Returns the element added.
    ReportElementRef addToCurrentBand(ReportNewElement kind);
    // "Adicionar Grupo": asks for the field; "Remover Grupo": the group of
    // the current band, after a confirmation.
    bool addGroup();
    bool removeCurrentGroup();

    ReportDesignCanvas* canvas() const { return m_canvas; }
    ReportPropertyPanel* properties() const { return m_properties; }
    QToolButton* button(const QString& objectName) const;

protected:
    bool canClose() override;

private:
    void buildWindow();
    QToolButton* addButton(QWidget* bar, const QString& name, const QString& text, const QString& tip);
    void updateButtons();
    // The first place along the band's top where an element of `size`
    // covers no other; the top-left corner when there is none.
    QPointF freePlaceIn(const ReportBandRef& band, const QSizeF& size) const;

    ReportLayoutEditor m_editor;
    bool m_saved = false;
    ReportDesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportPropertyPanel* m_properties = nullptr;
};

} // namespace pdv
