#pragma once

// DownloadManagerBloc's state: the engine's list, the screen's filter and its multi-selection.
// An immutable value; the counts and the filtered list are derived from it.

#include "data/local/download_task.h"

#include <QList>
#include <QObject>
#include <QSet>

namespace download_filter {
Q_NAMESPACE
enum class DownloadFilter { All, Active, Completed, Paused, Error };
Q_ENUM_NS(DownloadFilter)
} // namespace download_filter
using download_filter::DownloadFilter;

class DownloadManagerState
{
    Q_GADGET
    Q_PROPERTY(int filter READ filterIndex CONSTANT)
    Q_PROPERTY(bool selectionMode MEMBER selectionMode CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount CONSTANT)
    Q_PROPERTY(bool initialized MEMBER initialized CONSTANT)
    Q_PROPERTY(int enqueueTick MEMBER enqueueTick CONSTANT)
    Q_PROPERTY(int allCount READ allCount CONSTANT)
    Q_PROPERTY(int activeCount READ activeCount CONSTANT)
    Q_PROPERTY(int completedCount READ completedCount CONSTANT)
    Q_PROPERTY(int pausedCount READ pausedCount CONSTANT)
    Q_PROPERTY(int errorCount READ errorCount CONSTANT)
    Q_PROPERTY(bool filteredEmpty READ filteredEmpty CONSTANT)

public:
    QList<DownloadTask> tasks; // newest first
    DownloadFilter filter = DownloadFilter::All;
    bool selectionMode = false;
    QSet<QString> selectedIds;
    bool initialized = false;
    int enqueueTick = 0;

    int filterIndex() const { return int(filter); }
    int selectedCount() const { return int(selectedIds.size()); }
    int allCount() const { return int(tasks.size()); }
    int activeCount() const;
    int completedCount() const { return countOf(DownloadTaskStatus::Completed); }
    int pausedCount() const { return countOf(DownloadTaskStatus::Paused); }
    int errorCount() const { return countOf(DownloadTaskStatus::Error); }
    // The tasks the filter shows, in list order ("active" shows queued tasks too).
    QList<DownloadTask> filteredTasks() const;
    bool filteredEmpty() const { return filteredTasks().isEmpty(); }
    static bool shows(DownloadFilter filter, DownloadTaskStatus status);

    bool operator==(const DownloadManagerState &) const = default;

private:
    int countOf(DownloadTaskStatus status) const;
};

Q_DECLARE_METATYPE(DownloadManagerState)
