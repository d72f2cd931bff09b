/*
 * Loads the bundled font files into Qt's font database and makes the first family found the
 * application's default font, reached through alias names.
 */
#include "fonts.h"

#include "common/logging.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

bool registerApplicationFonts()
{
    QString family;
    QDirIterator it(QStringLiteral(":/Velmora/Ui/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        const int id = QFontDatabase::addApplicationFont(it.next());
        // The first face that loads names the family; later files are still registered, and one
        // that fails is passed over.
        if (id >= 0 && family.isEmpty())
            family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (family.isEmpty()) {
        qCWarning(lcUi) << "The bundled fonts could not be loaded";
        return false;
    }
    for (const char *alias : {"vazir", "dana", "iransans"})
        QFont::insertSubstitution(QString::fromLatin1(alias), family);
    QFont base(QStringLiteral("dana"));
    base.setPixelSize(14);
    QGuiApplication::setFont(base);
    return true;
}
