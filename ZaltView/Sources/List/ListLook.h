#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

// Colours, fonts, images and strings of the document list window, shared by its views.
// Main thread only (the image cache is not locked).
namespace zaltview::listlook {

// A colour written as six hexadecimal digits ("E7E7E7", an optional leading '#'), always opaque.
// Text that is not such a colour gives black.
QColor hexColor(QStringView rgbHex);

// The view library's image `name` ("Delete", "Search", "Search-dark", "Clear Search") drawn at
// `logicalSize` for the screens of this application (its device pixel ratio is at least 2, so the
// image stays sharp when scaled). A name without an image gives a null image. Cached by name and size.
QImage image(const QString &name, QSize logicalSize);

// `source` with every visible pixel painted in `color`, keeping the source's alpha (the shape of a
// template image in a single colour). A null source gives a null image.
QImage tinted(const QImage &source, const QColor &color);

// A font of the family the list is drawn with ("Helvetica Neue" where installed, otherwise the
// system's sans-serif) at `pixelSize` logical pixels.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// The colour of a highlighted row's title (under the pointer, the selected one), which also draws
// the list's focus: black on the light list, a light grey on the dark one.
QColor highlightedTitleColor(bool dark);

// The list's texts from the view library's string table "ZaltView".
QString searchPlaceholder();
QString emptyListMessage();

} // namespace zaltview::listlook
