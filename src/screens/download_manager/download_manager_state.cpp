/*
 * Derives the counts and the filtered list afresh from the task list on each call, so nothing here
 * needs refreshing when tasks or filter change.
 */
#include "download_manager/download_manager_state.h"

#include <algorithm>

int DownloadManagerState::countOf(DownloadTaskStatus status) const
{
    return int(std::count_if(tasks.cbegin(), tasks.cend(), [status](const DownloadTask &t) { return t.status == status; }));
}

int DownloadManagerState::activeCount() const
{
    // Queued tasks count as active, matching what shows() lets through the Active filter: 2
    // running and 3 queued tasks give 5.
    return countOf(DownloadTaskStatus::Active) + countOf(DownloadTaskStatus::Queued);
}

bool DownloadManagerState::shows(DownloadFilter filter, DownloadTaskStatus status)
{
    switch (filter) {
    case DownloadFilter::All:
        return true;
    case DownloadFilter::Active:
        return status == DownloadTaskStatus::Active || status == DownloadTaskStatus::Queued;
    case DownloadFilter::Completed:
        return status == DownloadTaskStatus::Completed;
    case DownloadFilter::Paused:
        return status == DownloadTaskStatus::Paused;
    case DownloadFilter::Error:
        return status == DownloadTaskStatus::Error;
    }
    // Reached only by a filter value outside the enum, for instance one cast from an out-of-range
    // int.
    return true;
}

QList<DownloadTask> DownloadManagerState::filteredTasks() const
{
    QList<DownloadTask> out;
    for (const DownloadTask &task : tasks) {
        if (shows(filter, task.status))
            out.append(task);
    }
    return out;
}
