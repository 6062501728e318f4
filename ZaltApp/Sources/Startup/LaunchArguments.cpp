/*
 * Tells launch words from document paths on a command line, where a launch word matches only as a
 * whole, case-sensitive argument.
 */
#include "LaunchArguments.h"

namespace zaltapp {

QStringList launch::words()
{
    return {fresh, demo, noShadow, dock, mainThread, whatsNew};
}

bool hasLaunchArgument(const QString &word, const QStringList &arguments)
{
    return arguments.contains(word, Qt::CaseSensitive);
}

QStringList documentArguments(const QStringList &arguments)
{
    QStringList documents;
    const QStringList words = launch::words();
    // Starting at 1 skips the program path, so it never comes back as a document.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!words.contains(arguments[i], Qt::CaseSensitive))
            documents << arguments[i];
    }
    return documents;
}

} // namespace zaltapp
