// Export files, the feedback mail and the tray item's reports.
#include "ApplicationActions.h"

#include "../AppTestSupport.h"
#include "MenuBarController.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace zaltapp;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ApplicationActionsTest, ExportsAreUtf8AndReplaceTheFileWhole)
{
    apptest::application();
    const zalttest::TempFolder folder;
    const QString path = folder.filePath("sums.zalt");
    const QString text = QString::fromUtf8("2+2\u00A0=\u00A04\n3*3\u00A0=\u00A09");
    ASSERT_TRUE(ApplicationActions::writeExport(text, path));
    EXPECT_EQ(contents(path), text.toUtf8());

    ASSERT_TRUE(ApplicationActions::writeExport(QString(), path)); // an empty calculator: an empty file
    EXPECT_EQ(contents(path), QByteArray());
}

TEST(ApplicationActionsTest, AFailedExportIsLoggedAndChangesNothing)
{
    apptest::application();
    const zalttest::TempFolder folder;
    ASSERT_TRUE(folder.write("folder", "a file where a folder should be"));
    EXPECT_FALSE(ApplicationActions::writeExport("1+1", folder.filePath("folder/sums.zalt")));
    EXPECT_EQ(contents(folder.filePath("folder")), "a file where a folder should be");
}

TEST(ApplicationActionsTest, TheFeedbackMailNamesVersionAndBuild)
{
    const QUrl mail = ApplicationActions::feedbackMail("feedback@zalt.app", {"3.1", "120"});
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              "mailto:feedback@zalt.app?subject=Zalt%20feedback%20(3.1%20build%20120)");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Zalt feedback (3.1 build 120)");
    // Characters of the version that would break the address are encoded.
    const QUrl odd = ApplicationActions::feedbackMail("feedback@zalt.app", {"3.1&x=1", "1 2"});
    EXPECT_EQ(QUrlQuery(odd).queryItemValue("subject", QUrl::FullyDecoded),
              "Zalt feedback (3.1&x=1 build 1 2)");
    EXPECT_FALSE(QUrlQuery(odd).hasQueryItem("x"));
}

class RecordingTrayDelegate final : public MenuBarControllerDelegate {
public:
    void menuBarControllerStatusChanged(bool clicked) override { reports.append(clicked); }
    QList<bool> reports;
};

TEST(MenuBarControllerTest, AClickOnTheIconAsksForTheWindow)
{
    apptest::application();
    QMenu menu;
    MenuBarController controller(QIcon(":/images/Menubar.svg"), &menu);
    EXPECT_EQ(controller.trayIcon()->contextMenu(), &menu);
    RecordingTrayDelegate delegate;
    controller.setDelegate(&delegate);
    emit controller.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit controller.trayIcon()->activated(QSystemTrayIcon::Context);
    emit controller.trayIcon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(delegate.reports, QList<bool>({true, false, true}));
    controller.setDelegate(nullptr);
    emit controller.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(delegate.reports.size(), 3);
}

} // namespace
