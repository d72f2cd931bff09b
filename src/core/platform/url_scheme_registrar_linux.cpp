/*
 * Makes the desktop open velmora links with a given executable by writing two files in turn.
 * registerScheme checks the path, fills a desktop entry with its quoted form, then reads
 * mimeapps.list, edits it as a list of lines and writes it back. The text editing works on strings
 * alone, and both files go through one helper that replaces a file as a whole. The first failure
 * ends the run with its reason in m_lastError.
 */
#include "platform/url_scheme_registrar.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString kDesktopFileName = QStringLiteral("velmora.desktop");
const QString kMimeType = QStringLiteral("x-scheme-handler/velmora");

// QSaveFile collects the text in a temporary file and commit() puts it in place, so a failure
// leaves the old file as it was. A failed write() also makes commit() fail, which is why its
// result is not checked here. error must not be null.
bool writeWhole(const QString &path, const QString &text, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool isGroupHeader(const QString &line) { return line.trimmed().startsWith(QLatin1Char('[')); }

bool isKeyLine(const QString &line, const QString &key)
{
    const QString trimmed = line.trimmed();
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // eq > 0 rejects lines without "=" (-1) and lines with no key before it (0). The whole key
    // must match, so "#key=x" is not taken for "key".
    return eq > 0 && trimmed.left(eq).trimmed() == key;
}

// Sets key=value inside [group], replacing an existing entry of that key, adding the group when missing.
void setEntry(QStringList &lines, const QString &group, const QString &key, const QString &value)
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed() == header) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(header);
        lines.append(entry);
        return;
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !isGroupHeader(lines.at(end)))
        ++end;
    // The first entry of the key takes the new value; later duplicates go.
    bool replaced = false;
    // i advances only past lines that stay: after removeAt the next line slides into position i,
    // and end shrinks with the list so the loop does not run into the following group.
    for (qsizetype i = start + 1; i < end;) {
        if (!isKeyLine(lines.at(i), key)) {
            ++i;
        } else if (replaced) {
            lines.removeAt(i);
            --end;
        } else {
            lines[i] = entry;
            replaced = true;
            ++i;
        }
    }
    if (!replaced) {
        // After the group's last non-empty line.
        qsizetype at = end;
        // Steps back over the blank lines that separate this group from the next. With "[G]",
        // "a=1", "", "[H]", start is 0 and end is 3; at becomes 2, so the entry lands right below
        // "a=1". An empty group stops at start + 1, just under its header.
        while (at - 1 > start && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
}

} // namespace

DesktopEntryUrlSchemeRegistrar::DesktopEntryUrlSchemeRegistrar(QString dataHome, QString configHome)
    : m_dataHome(std::move(dataHome)), m_configHome(std::move(configHome))
{
}

QString DesktopEntryUrlSchemeRegistrar::desktopEntryPath() const
{
    const QString base = m_dataHome.isEmpty() ? user_folders::xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) : m_dataHome;
    return base + QStringLiteral("/applications/") + kDesktopFileName;
}

QString DesktopEntryUrlSchemeRegistrar::mimeAppsPath() const
{
    const QString base = m_configHome.isEmpty() ? user_folders::xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) : m_configHome;
    return base + QStringLiteral("/mimeapps.list");
}

// The order of the steps matters: doubling the backslashes first would leave those added for the
// quoting single. "/opt/a$b" becomes "/opt/a\$b", then "/opt/a\\$b"; a backslash in the path ends
// up as four, and "50%" as "50%%".
QString DesktopEntryUrlSchemeRegistrar::quotedExecPath(const QString &executablePath)
{
    // Inside a quoted argument, ", `, $ and \ take a backslash; the value's own escaping then
    // doubles every backslash; a percent sign is written twice so it is not a field code.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopEntryUrlSchemeRegistrar::withSchemeAssociation(const QString &mimeAppsText)
{
    QStringList lines = mimeAppsText.split(QLatin1Char('\n'));
    // A final line break leaves an empty last element after split; it is dropped here and the
    // break is added again by the return, so repeated runs do not grow the file. Empty text
    // becomes an empty list, and both groups are then created with a blank line between them.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setEntry(lines, QStringLiteral("Default Applications"), kMimeType, kDesktopFileName);
    setEntry(lines, QStringLiteral("Added Associations"), kMimeType, kDesktopFileName + QLatin1Char(';'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool DesktopEntryUrlSchemeRegistrar::registerScheme(const QString &executablePath)
{
    m_lastError.clear();
    if (executablePath.isEmpty() || !QDir::isAbsolutePath(executablePath)) {
        m_lastError = QStringLiteral("the executable path is not absolute");
        return false;
    }
    for (const QChar c : executablePath) {
        // A line break or another control character would end or corrupt the Exec line.
        if (c.category() == QChar::Other_Control) {
            m_lastError = QStringLiteral("the executable path holds a control character");
            return false;
        }
    }
    const QString entry = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Velmora\n"
        "Exec=%1 %u\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=x-scheme-handler/velmora;\n")
        .arg(quotedExecPath(executablePath));
    // The desktop entry is written first, so the association is not made when the file it names
    // could not be saved.
    if (!writeWhole(desktopEntryPath(), entry, &m_lastError))
        return false;

    QString existing;
    QFile current(mimeAppsPath());
    if (current.exists()) {
        // A missing file counts as empty text, but one that cannot be opened ends the
        // registration: going on would overwrite the user's other associations.
        if (!current.open(QIODevice::ReadOnly)) {
            m_lastError = current.errorString();
            return false;
        }
        existing = QString::fromUtf8(current.readAll());
        current.close();
    }
    return writeWhole(mimeAppsPath(), withSchemeAssociation(existing), &m_lastError);
}

std::unique_ptr<UrlSchemeRegistrar> UrlSchemeRegistrar::createForPlatform()
{
    return std::make_unique<DesktopEntryUrlSchemeRegistrar>();
}
