#pragma once

// A read-only list model over a list of records, for QML views. Each read-only property of the
// record's Q_GADGET becomes a role of the same name, and the role "record" gives the whole record.
// The list is shared with the caller (implicit sharing), never copied per access.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QVariant>
#include <algorithm>

template <typename T>
class GadgetListModel : public QAbstractListModel
{
public:
    explicit GadgetListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    explicit GadgetListModel(QList<T> items, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_items(std::move(items))
    {
    }

    // The role of the whole record; property roles follow it.
    static constexpr int RecordRole = Qt::UserRole + 1;

    const QList<T> &items() const noexcept { return m_items; }

    // Replaces the whole list (one model reset).
    void setItems(QList<T> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

    // Replaces the list with `items`: when they begin with the current items, only the rest is
    // inserted (a view keeps its position and its delegates); otherwise one model reset.
    void sync(QList<T> items)
    {
        const qsizetype old = m_items.size();
        const bool extends = items.size() >= old
            && (items.constData() == m_items.constData()
                || std::equal(m_items.cbegin(), m_items.cend(), items.cbegin()));
        if (!extends) {
            setItems(std::move(items));
            return;
        }
        if (items.size() == old) {
            m_items = std::move(items);
            return;
        }
        beginInsertRows({}, int(old), int(items.size() - 1));
        m_items = std::move(items);
        endInsertRows();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
            return {};
        const T &item = m_items.at(index.row());
        if (role == RecordRole)
            return QVariant::fromValue(item);
        const int prop = role - RecordRole - 1 + T::staticMetaObject.propertyOffset();
        if (role <= RecordRole || prop >= T::staticMetaObject.propertyCount())
            return {};
        return T::staticMetaObject.property(prop).readOnGadget(&item);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        names.insert(RecordRole, QByteArrayLiteral("record"));
        const QMetaObject &mo = T::staticMetaObject;
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
            names.insert(RecordRole + 1 + (i - mo.propertyOffset()), QByteArray(mo.property(i).name()));
        return names;
    }

private:
    QList<T> m_items;
};
