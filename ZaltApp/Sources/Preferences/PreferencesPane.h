#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace zaltapp {

// A pane of the preferences window: its toolbar item and its content.
class PreferencesPane {
public:
    virtual ~PreferencesPane() = default;
    virtual QString paneIdentifier() const = 0;
    virtual QString paneTitle() const = 0;
    virtual QIcon paneIcon() const = 0;
    virtual QWidget *paneView() = 0;
};

} // namespace zaltapp
