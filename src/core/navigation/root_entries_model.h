#pragma once

// The router's root stack as a list model for the view: one row per window page or frame, bottom
// first. Rows that stay on the stack keep their identity across changes (only the rows above the
// part that did not change are removed or inserted), so the view keeps the pages below the top
// alive — a frame covered by the player comes back with its state.

#include <QAbstractListModel>
#include <QList>
#include <QString>

class RootEntriesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        EntryKeyRole = Qt::UserRole + 1, // the page's key, or the frame's key
        IsFrameRole,
        PathRole, // a window page's path; empty for a frame
    };
    struct Row
    {
        int key = 0;
        bool isFrame = false;
        QString path;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Makes the rows equal to `rows`, keeping the longest unchanged prefix as it is.
    void sync(const QList<Row> &rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
