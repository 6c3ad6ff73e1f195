#pragma once

#include "platform/db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QComboBox;
class QLineEdit;

namespace pdv {

// Keeps edit boxes and lists showing the fields of a dataset's current row
// and writes what the user changes back into that row, as data-aware
// controls do: a change made while the dataset is browsing puts it into
// edit first; when the edit is refused (a hook, a closed dataset) the box
// shows the stored value again. Changes set by code (setText) are not
// written; only the user's typing and choosing are.
//
// An empty text, a mask with nothing typed and the empty entry of a list
// store null. The boxes are not owned; the links end with them.
class DatasetFieldLinks final : public QObject {
    Q_OBJECT

public:
    explicit DatasetFieldLinks(QObject* parent = nullptr);

    // Not owned; null unlinks every box from data.
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }

    // The text as typed (with the literals of the box's input mask).
    void linkText(QLineEdit* box, const QString& field);
    // A number shown with `picture` (FormatFloat) and read as people type
    // it ("12,5", "12.5") when the box is left or Enter is pressed; a text
    // that is not a number goes back to the stored value.
    void linkNumber(QLineEdit* box, const QString& field, const QString& picture);
    // A list whose entries keep the stored value as their data.
    void linkChoice(QComboBox* box, const QString& field);

    // Shows the current row in every box (done by itself when the dataset
    // moves or changes).
    void refresh();

private:
    enum class Kind { Text, Number, Choice };
    struct Link {
        QPointer<QObject> box;
        QString field;
        Kind kind;
        QString picture;
    };

    void add(Link link);
    void show(const Link& link);
    // Writes `value` into the field, putting the dataset in edit when it is
    // browsing; false (the box is then shown again) when that was refused.
    bool write(const Link& link, const QVariant& value);
    const Link* linkOf(QObject* box) const;

    QPointer<Dataset> m_dataset;
    std::vector<Link> m_links;
    bool m_showing = false;
};

} // namespace pdv
