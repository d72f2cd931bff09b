#pragma once

#include <QString>
#include <QStringList>

#ifndef VELMORA_DEFAULT_LINK_PORT
#define VELMORA_DEFAULT_LINK_PORT 47800
#endif

// Start-up options of the demo service (see README.md for each switch).
struct Options
{
    QString dataDir;
    QString mediaDir;       // empty: <dataDir>/media
    int linkPort = VELMORA_DEFAULT_LINK_PORT;
    int apiPort = 47801;
    int socketPort = 47802;
    int mediaPort = 47803;
    QString requestLog;
    QStringList faults;
    qint64 bandwidth = 0;   // bytes per second for media and installer downloads, 0 = unlimited
    bool announceUpdate = false;
    bool requireUpdate = false;
    int qrLifetimeSeconds = 120;
    QString homeVariant = QStringLiteral("full"); // one of homeVariants()
    bool quiet = false;
    bool prepareOnly = false; // create the data folder, catalogue, certificate and clips, then exit
};

// The compositions of the home sections the service can answer with (the first is the default).
const QStringList &homeVariants();

// Parses the command line; on a usage error prints it and returns false.
bool parseOptions(const QStringList &arguments, Options &options, QString &error);
