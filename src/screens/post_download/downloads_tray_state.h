#pragma once

// Whether a title page shows its downloads tray: hidden at first, shown whenever the download
// manager's enqueue counter grows while the page is open, hidden by its close button.

#include <QObject>
#include <QPointer>

class DownloadManagerBloc;

class DownloadsTrayState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QObject *downloads READ downloads CONSTANT)

public:
    explicit DownloadsTrayState(DownloadManagerBloc *downloads, QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    QObject *downloads() const;
    Q_INVOKABLE void close();

Q_SIGNALS:
    void visibleChanged();

private:
    void onState();

    QPointer<DownloadManagerBloc> m_downloads;
    int m_seenTick = 0;
    bool m_visible = false;
};
