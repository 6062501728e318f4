#include "WidgetFonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace zaltextension {

namespace {

constexpr int widgetFontSize = 13;

} // namespace

QFont widgetFont(QFont::Weight weight)
{
    static const QString family = QStringLiteral("Helvetica Neue");
    // Asked for by name, a missing family would be replaced by whatever the font matcher finds;
    // the desktop's own font reads better than an arbitrary substitute.
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QApplication::font();
    font.setPixelSize(widgetFontSize);
    font.setWeight(weight);
    return font;
}

} // namespace zaltextension
