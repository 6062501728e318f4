/*
 * Builds the Demo menu: two fixed sample actions, six topic samples taken from a table, and four
 * typing demos. Each action is bound to a DemoPlayer member with the player as its context object,
 * so the connection ends if the player is destroyed.
 */
#include "DemoMenu.h"

#include "DemoPlayer.h"

#include <QMenu>

namespace zaltapp {

QMenu *DemoMenu::create(DemoPlayer &player, QWidget *parent)
{
    auto *menu = new QMenu(tr("Demo", "Demo menu title"), parent);
    menu->setObjectName(QStringLiteral("demoMenu"));
    menu->addAction(tr("Welcome Sample", "Demo menu item"), &player, &DemoPlayer::showWelcomeSample);
    menu->addAction(tr("General Sample", "Demo menu item"), &player, &DemoPlayer::showGeneralSample);
    menu->addSeparator();
    struct Item {
        const char *title;
        DemoPlayer::Sample sample;
    };
    // QT_TRANSLATE_NOOP only marks the titles for extraction under the DemoMenu context. The
    // tr(item.title) call below translates them at run time in that same context.
    static constexpr Item samples[] = {
        {QT_TRANSLATE_NOOP("DemoMenu", "Unit Conversion"), DemoPlayer::Sample::conversion},
        {QT_TRANSLATE_NOOP("DemoMenu", "Total Sum"), DemoPlayer::Sample::sum},
        {QT_TRANSLATE_NOOP("DemoMenu", "Dates"), DemoPlayer::Sample::dates},
        {QT_TRANSLATE_NOOP("DemoMenu", "Variables"), DemoPlayer::Sample::variables},
        {QT_TRANSLATE_NOOP("DemoMenu", "Functions"), DemoPlayer::Sample::functions},
        {QT_TRANSLATE_NOOP("DemoMenu", "CSS Calculations"), DemoPlayer::Sample::css},
    };
    for (const Item &item : samples) {
        // The sample is copied into the lambda by value. The player is captured by reference,
        // which is why the player must outlive the menu.
        const DemoPlayer::Sample sample = item.sample;
        menu->addAction(tr(item.title), &player, [&player, sample] { player.showSample(sample); });
    }
    menu->addSeparator();
    menu->addAction(tr("Play Site Demo", "Demo menu item"), &player, &DemoPlayer::playSiteDemo);
    menu->addAction(tr("Play General Demo", "Demo menu item"), &player, &DemoPlayer::playGeneralDemo);
    menu->addAction(tr("Play CSS Demo", "Demo menu item"), &player, &DemoPlayer::playCssDemo);
    menu->addAction(tr("Play Date Demo", "Demo menu item"), &player, &DemoPlayer::playDateDemo);
    return menu;
}

} // namespace zaltapp
