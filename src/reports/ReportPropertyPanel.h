#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace pdv {

class ReportLayoutEditor;

// The property panel of the layout designer: the current band (which band,
// its height, a group's field, the element to select in it) and the
// selected element (text, field, system text, format picture, alignment,
// font size, bold, word wrap, line width, bar-code type, position and
// size). Controls that do not apply to the selection are disabled.
//
// A typed value applies when the control is left or Enter is pressed; a
// choice in a list or a tick applies at once. Every change goes through the
// editor, whose refusals (a font size out of range) the panel undoes by
// showing the editor's value again.
class ReportPropertyPanel final : public QWidget {
    Q_OBJECT

public:
    // `editor` must outlive the panel.
    explicit ReportPropertyPanel(ReportLayoutEditor& editor, QWidget* parent = nullptr);
    ~ReportPropertyPanel() override;

    // The system texts offered, as (caption, text) pairs.
    static const QList<QPair<QString, QString>>& SystemTexts();

    QComboBox* cbxFaixa() const { return m_band; }
    QDoubleSpinBox* spnAlturaFaixa() const { return m_bandHeight; }
    QSpinBox* spnColunas() const { return m_columns; }
    QDoubleSpinBox* spnLarguraColuna() const { return m_columnWidth; }
    QComboBox* cbxCampoGrupo() const { return m_groupField; }
    QComboBox* cbxElemento() const { return m_element; }
    QLineEdit* edtTexto() const { return m_text; }
    QComboBox* cbxCampo() const { return m_field; }
    QComboBox* cbxVariavel() const { return m_systemText; }
    QLineEdit* edtFormato() const { return m_picture; }
    QComboBox* cbxAlinhamento() const { return m_alignment; }
    QDoubleSpinBox* spnFonte() const { return m_fontSize; }
    QCheckBox* chkNegrito() const { return m_bold; }
    QCheckBox* chkQuebrarLinhas() const { return m_wordWrap; }
    QDoubleSpinBox* spnEspessura() const { return m_penWidth; }
    QComboBox* cbxCodigoBarras() const { return m_barcodeType; }
    QDoubleSpinBox* spnX() const { return m_x; }
    QDoubleSpinBox* spnY() const { return m_y; }
    QDoubleSpinBox* spnLargura() const { return m_width; }
    QDoubleSpinBox* spnAltura() const { return m_height; }

private:
    void build();
    void connectControls();
    void refresh();
    void applyRect();
    QDoubleSpinBox* addSpin(const QString& name, double maximum, double step);

    ReportLayoutEditor& m_editor;
    bool m_refreshing = false;

    QComboBox* m_band = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_columnWidth = nullptr;
    QComboBox* m_groupField = nullptr;
    QComboBox* m_element = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_systemText = nullptr;
    QLineEdit* m_picture = nullptr;
    QComboBox* m_alignment = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_wordWrap = nullptr;
    QDoubleSpinBox* m_penWidth = nullptr;
    QComboBox* m_barcodeType = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
};

} // namespace pdv
