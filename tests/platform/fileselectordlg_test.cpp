// The File Open selector on a temporary folder tree: where it opens, what the list shows, when OK
// is there, the path it returns, the layouts and the separator, links back up and folders that
// vanish; run modally and answered from inside its own event loop, or driven through its events.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <unistd.h>

#include "platform/dateformatter.h"
#include "platform/fileselector.h"
#include "platform/fileselectordlg.h"
#include "platform/foldertree.h"
#include "platform/paths.h"
#include "support/seams.h"

namespace {

using Dlg = CFileSelectorDlg;

// Texts of the top-level rows in the order shown, so comparing them also checks the sorting.
QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Sees only items that exist already: a folder not yet read gives an empty list, whatever it holds
// on disk.
QStringList Children(QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i) names << item->child(i)->text(0);
    return names;
}

// Returns null when no direct child has the name, so callers assert on the result before using it.
QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& name)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == name) return item->child(i);
    return nullptr;
}

// Choosing the current item stands in for a tap. The ASSERT leaves only this helper, so after a
// missing name the test runs on with no new choice.
void Tap(Dlg& dlg, const QString& name)
{
    const QList<QTreeWidgetItem*> found = dlg.List()->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    dlg.List()->setCurrentItem(found.front());
}

// Asks the command itself, which is what the user meets, and not the selector's own IsFileChosen.
bool OkEnabled(const Dlg& dlg) { return dlg.Command(Dlg::ID_SELECTOR_OK)->isEnabled(); }

// Builds a fresh folder tree for each test: data/ with files, a hidden folder and a subfolder that
// links back up, other/ with a single file, and many/ with thousands of empty folders. Tests
// either open a selector without running it and drive its widgets, or run it modally and answer
// from inside its event loop.
class FileSelector : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir dir(m_root.path());
        for (const char* path : {"data/sub", "data/.hidden", "other", "many"}) ASSERT_TRUE(dir.mkpath(path));
        // The sizes sit on and just above the points where the Size column changes its unit, and
        // trip9 and trip10 sort differently as text than as numbers.
        Write("data/a.nmea", 1025);
        Write("data/b.txt", 10);
        Write("data/trip10.nmea", 1048577);
        Write("data/trip9.nmea", 1024);
        Write("data/sub/c.nmea", 0);
        Write("other/d.gpx", 1048576);
        for (int i = 0; i < kMany; ++i) ASSERT_TRUE(QDir(m_root.filePath("many")).mkdir(QString::number(i)));
        // The target is relative to the link's own folder, so data/sub/up leads back to data and a
        // reader that followed it would go round for ever.
        ASSERT_EQ(::symlink("..", QFile::encodeName(m_root.filePath("data/sub/up")).constData()), 0);
    }

    // The file gets its length from resize, without any content being written. Its folder must
    // exist already.
    void Write(const QString& relative, qint64 size)
    {
        QFile file(m_root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    // The folder path as the selector writes it: leading and trailing '/'.
    // Every entry of each folder from / down to folder and of their subfolders, save those of
    // the one left out (counted as one): what a lazy opening of folder may read at most.
    static std::int64_t EntriesOnTheWay(const QString& folder, const QString& leftOut)
    {
        // The filter takes in hidden and system entries and broken links, so the count is an upper
        // limit on what the selector may read.
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        std::int64_t count = 0;
        for (QDir dir(folder);;) {
            const QFileInfoList entries = dir.entryInfoList(all);
            count += entries.size();
            // isDir() follows links, so a link to a folder is counted with the entries of its
            // target.
            for (const QFileInfo& entry : entries)
                if (entry.isDir())
                    count += entry.absoluteFilePath() == QFileInfo(leftOut).absoluteFilePath()
                                 ? 1
                                 : QDir(entry.absoluteFilePath()).entryList(all).size();
            // The walk ends at the root, or earlier when a parent cannot be entered.
            if (dir.isRoot() || !dir.cdUp()) break;
        }
        return count;
    }

    // cleanPath works on the text alone: it drops doubled and trailing slashes, so exactly one is
    // added at the end, and it leaves links unresolved, so data/sub/up keeps its name.
    QString Folder(const QString& relative) const
    {
        return QDir::cleanPath(m_root.path() + "/" + relative) + "/";
    }

    // A selector opened on data/, not run.
    void Open(Dlg& dlg, const QString& filter = "*.nmea")
    {
        // The pattern and the start folder are set before InitDialog, which fills the tree and the
        // list from them.
        dlg.Filter = filter;
        dlg.StartFolder = m_root.filePath("data");
        dlg.InitDialog();
    }

    // Reveal finds the folder's entry in the folder tree and ItemOf turns it into the widget item.
    // Folders() hands out a const tree while Reveal needs a changeable one, hence the cast.
    QTreeWidgetItem* ItemAt(Dlg& dlg, const QString& relative)
    {
        return dlg.ItemOf(const_cast<platform::CFolderTree&>(dlg.Folders()).Reveal(Folder(relative)));
    }

    // Runs the selector; act gets it as the active modal widget and must end it. A selector left
    // open is closed after a few seconds so that a failing test cannot hang.
    std::optional<QString> RunModal(Dlg& dlg, const std::function<void(Dlg&)>& act)
    {
        dlg.StartFolder = m_root.filePath("data");
        // The timer is set before Run blocks, so it fires in the selector's own event loop, once
        // the window is modal.
        QTimer::singleShot(0, &dlg, [&dlg, act] {
            EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
            act(dlg);
            // Started only after act has returned. With dlg as its context the timer dies with the
            // selector, so it never touches a destroyed one.
            QTimer::singleShot(5000, &dlg, [&dlg] {
                if (dlg.isVisible()) {
                    ADD_FAILURE() << "the selector was left open";
                    dlg.done(QDialog::Rejected);
                }
            });
        });
        return dlg.Run();
    }

    // Large enough that reading many/ by mistake clearly shows in the count of entries read.
    static constexpr int kMany = 3000;
    // Deletes the whole tree from disk when the fixture is destroyed.
    QTemporaryDir m_root;
};

TEST_F(FileSelector, OpensOnTheDataFolderSelectedAndOpen)
{
    // StartFolder is left unset here, so the selector has to fall back on the data folder.
    platform::SetDataDir(m_root.filePath("data"));
    Dlg dlg;
    dlg.Filter = "*.nmea";
    dlg.InitDialog();
    EXPECT_EQ(dlg.windowTitle(), "File Open");
    EXPECT_EQ(dlg.Title(), "File Open");

    QTreeWidgetItem* root = dlg.Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // The root item carries the machine's name, with a fixed text for a machine that has none.
    const QString host = QSysInfo::machineHostName();
    EXPECT_EQ(root->text(0), host.isEmpty() ? QString("My Device") : host);
    EXPECT_TRUE(root->isExpanded());

    QTreeWidgetItem* data = dlg.Tree()->currentItem();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(0), "data");
    EXPECT_TRUE(data->isExpanded());
    EXPECT_TRUE(data->isSelected());
    EXPECT_EQ(Children(data), QStringList({"sub"})); // no hidden folder
    for (QTreeWidgetItem* up = data->parent(); up; up = up->parent()) EXPECT_TRUE(up->isExpanded());
    EXPECT_EQ(dlg.FolderPath, Folder("data"));
    EXPECT_EQ(Dlg::FolderPathOf(root), "/");
    EXPECT_EQ(Dlg::FolderPathOf(data), Folder("data"));

    // Only the pattern's files, sorted as a person would, no folders; sizes as the column writes them.
    EXPECT_EQ(dlg.List()->headerItem()->text(0), "Name");
    EXPECT_EQ(dlg.List()->headerItem()->text(1), "Size");
    EXPECT_EQ(dlg.List()->headerItem()->text(2), "Date");
    EXPECT_EQ(Column(dlg.List(), 0), QStringList({"a.nmea", "trip9.nmea", "trip10.nmea"}));
    // In list order the files have 1025, 1024 and 1048577 bytes. Exactly 1024 is still written in
    // bytes, and the larger unit starts one byte later.
    EXPECT_EQ(Column(dlg.List(), 1), QStringList({"1K", "1024", "1M"}));
    // The alignment may carry a vertical flag too, so only the horizontal bit is tested.
    EXPECT_EQ(dlg.List()->topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
    CDateFormatter date;
    date.Set(QFileInfo(m_root.filePath("data/a.nmea")).lastModified());
    // The files were made moments ago, so the expected date is worked out from the file's own time
    // with the selector's picture.
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(2), date.Format(dlg.DatePicture()));
    EXPECT_FALSE(dlg.List()->topLevelItem(0)->text(2).isEmpty());

    // Opening selects a folder but no file, so OK has to start disabled.
    EXPECT_FALSE(dlg.IsFileChosen());
    EXPECT_FALSE(OkEnabled(dlg));
    EXPECT_TRUE(dlg.Command(Dlg::ID_LAYOUT_BOTH)->isChecked());
    EXPECT_FALSE(dlg.Command(Dlg::ID_LAYOUT_TREE)->isChecked());
}

TEST_F(FileSelector, AFolderOfManyFoldersIsReadOnlyWhenOpened)
{
    Dlg dlg;
    Open(dlg);
    const platform::CFolderTree& folders = dlg.Folders();
    QTreeWidgetItem* many = Child(dlg.Tree()->currentItem()->parent(), "many");
    ASSERT_NE(many, nullptr);
    // The item's data holds the index of its entry in the folder tree, through which the test sees
    // whether the folder was read.
    const int index = many->data(0, Qt::UserRole + 1).toInt();
    EXPECT_FALSE(folders.At(index).read);
    EXPECT_EQ(many->childCount(), 0);
    // The arrow is promised although the item has no children yet; they are made when it is first
    // expanded.
    EXPECT_EQ(many->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // The opening read no more than the folders on the way to the data folder and their
    // subfolders hold, "many" aside (looked at for its first subfolder only): however crowded
    // the temporary folder of the machine is, its thousands of entries are not read.
    EXPECT_LE(folders.EntriesRead(), EntriesOnTheWay(m_root.filePath("data"), m_root.filePath("many")));

    const std::int64_t before = folders.EntriesRead();
    many->setExpanded(true);
    EXPECT_TRUE(folders.At(index).read);
    EXPECT_EQ(many->childCount(), kMany);
    // Only a lower limit, since more than the 3000 names may be read along with them.
    EXPECT_GE(folders.EntriesRead() - before, kMany);
    // Sorted as text, "10" would stand at index 2, straight after "1".
    EXPECT_EQ(many->child(2)->text(0), "2");
    EXPECT_EQ(many->child(10)->text(0), "10");
    // Each empty folder shows no arrow.
    EXPECT_EQ(many->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(FileSelector, OkOnlyWhileAFileOfTheShownFolderIsChosen)
{
    Dlg dlg;
    Open(dlg);
    Tap(dlg, "trip9.nmea");
    EXPECT_TRUE(dlg.IsFileChosen());
    EXPECT_TRUE(OkEnabled(dlg));
    EXPECT_EQ(dlg.FileName, "trip9.nmea");

    // Another folder: its files, and no choice until one of them is tapped.
    dlg.Tree()->setCurrentItem(ItemAt(dlg, "data/sub"));
    EXPECT_EQ(dlg.FolderPath, Folder("data/sub"));
    EXPECT_EQ(Column(dlg.List(), 0), QStringList({"c.nmea"}));
    EXPECT_FALSE(OkEnabled(dlg));
    // The name must go with the old folder, or FolderPath and FileName together would point to a
    // file that is not there.
    EXPECT_TRUE(dlg.FileName.isEmpty());
    Tap(dlg, "c.nmea");
    EXPECT_TRUE(OkEnabled(dlg));

    // Nothing selected any more: no choice.
    dlg.List()->clearSelection();
    EXPECT_FALSE(OkEnabled(dlg));

    // Another pattern shows other files.
    Dlg all;
    Open(all, "*");
    // With the widest pattern b.txt appears, but the subfolder still does not.
    EXPECT_EQ(Column(all.List(), 0), QStringList({"a.nmea", "b.txt", "trip9.nmea", "trip10.nmea"}));
}

TEST_F(FileSelector, OkReturnsTheFolderAndTheName)
{
    Dlg dlg;
    dlg.Filter = "*.nmea";
    const std::optional<QString> path = RunModal(dlg, [](Dlg& d) {
        d.Command(Dlg::ID_SELECTOR_OK)->trigger(); // disabled: nothing happens
        EXPECT_TRUE(d.isVisible());
        Tap(d, "trip10.nmea");
        d.Command(Dlg::ID_SELECTOR_OK)->trigger();
    });
    EXPECT_EQ(path, m_root.filePath("data/trip10.nmea"));
    // FolderPath ends in a slash, so the two parts join without one in between.
    EXPECT_EQ(dlg.FolderPath + dlg.FileName, m_root.filePath("data/trip10.nmea"));
}

TEST_F(FileSelector, CancelEscapeEnterAndDoubleClick)
{
    {
        Dlg dlg;
        EXPECT_EQ(RunModal(dlg,
                           [](Dlg& d) {
                               // A file is chosen first, so the empty result shows that Cancel
                               // discards a valid choice.
                               Tap(d, "a.nmea");
                               d.Command(Dlg::ID_SELECTOR_CANCEL)->trigger();
                           }),
                  std::nullopt);
    }
    {
        Dlg dlg;
        EXPECT_EQ(RunModal(dlg,
                           [](Dlg& d) {
                               Tap(d, "a.nmea");
                               QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                               // The key goes straight to the dialog, so the result does not
                               // depend on which pane has the focus.
                               QApplication::sendEvent(&d, &escape);
                           }),
                  std::nullopt);
    }
    {
        Dlg dlg;
        const std::optional<QString> path = RunModal(dlg, [](Dlg& d) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&d, &enter); // nothing chosen: stays open
            EXPECT_TRUE(d.isVisible());
            Tap(d, "a.nmea");
            QApplication::sendEvent(&d, &enter);
        });
        EXPECT_EQ(path, m_root.filePath("data/a.nmea"));
    }
    {
        Dlg dlg;
        const std::optional<QString> path = RunModal(dlg, [](Dlg& d) {
            // No pattern is set, so b.txt is listed too and index 2 is trip9.nmea. Nothing was
            // tapped before, so activating a row must both choose it and accept.
            emit d.List()->itemActivated(d.List()->topLevelItem(2), 0); // a double click
        });
        EXPECT_EQ(path, m_root.filePath("data/trip9.nmea"));
    }
}

TEST_F(FileSelector, TheChooserAsksTheSeamAndTheSeamAnswers)
{
    // Only one answer is queued: the first call takes it, and the second finds none and returns as
    // if cancelled.
    Seams().fileAnswers.push_back(QString("/logs/trip.nmea"));
    EXPECT_EQ(platform::ChooseWithFileSelector(nullptr, {"*.nmea", "/logs"}), QString("/logs/trip.nmea"));
    EXPECT_EQ(platform::ChooseWithFileSelector(nullptr, {"*.gpx", ""}), std::nullopt);
    ASSERT_EQ(Seams().fileSelectors.size(), 2u);
    EXPECT_EQ(Seams().fileSelectors[0].pattern, "*.nmea");
    EXPECT_EQ(Seams().fileSelectors[1].pattern, "*.gpx");
    // The selector's requests are recorded apart from those of the ordinary file dialog.
    EXPECT_TRUE(Seams().fileDialogs.empty());
}

TEST_F(FileSelector, LayoutsShowOneOrBothPanes)
{
    Dlg dlg;
    Open(dlg);
    // The children of a hidden window never count as visible, so the isVisible checks need the
    // dialog shown.
    dlg.show();
    const QRect tree = dlg.TreeArea();
    const QRect list = dlg.ListArea();
    EXPECT_EQ(tree.top(), 23);
    // QRect's bottom() is the last row inside, so the tree ends at 152. The list starts at 159,
    // which leaves seven rows for the separator.
    EXPECT_EQ(tree.bottom() + 1, 152);
    EXPECT_EQ(list.top(), 159);
    EXPECT_EQ(dlg.Tree()->geometry(), tree);
    EXPECT_EQ(dlg.List()->geometry(), list);

    dlg.Command(Dlg::ID_LAYOUT_TREE)->trigger();
    EXPECT_EQ(dlg.CurrentLayout(), Dlg::TreeAlone);
    EXPECT_TRUE(dlg.Command(Dlg::ID_LAYOUT_TREE)->isChecked());
    EXPECT_FALSE(dlg.Command(Dlg::ID_LAYOUT_BOTH)->isChecked());
    EXPECT_FALSE(dlg.List()->isVisible());
    // A single pane takes the other's area and the separator's as well.
    EXPECT_EQ(dlg.Tree()->geometry(), QRect(tree.topLeft(), list.bottomRight()));

    // The tree alone does not refill the list, but the choice goes with the folder.
    Tap(dlg, "a.nmea");
    dlg.Tree()->setCurrentItem(ItemAt(dlg, "other"));
    EXPECT_EQ(dlg.FolderPath, Folder("other"));
    // The list still shows the files of data/ although other/ is now the folder, so OK must not
    // remain enabled.
    EXPECT_EQ(Column(dlg.List(), 0), QStringList({"a.nmea", "trip9.nmea", "trip10.nmea"}));
    EXPECT_FALSE(OkEnabled(dlg));

    // Leaving it reads the folder chosen meanwhile.
    dlg.Filter = "*.gpx";
    dlg.Command(Dlg::ID_LAYOUT_LIST)->trigger();
    EXPECT_TRUE(dlg.Command(Dlg::ID_LAYOUT_LIST)->isChecked());
    EXPECT_FALSE(dlg.Tree()->isVisible());
    EXPECT_TRUE(dlg.List()->isVisible());
    EXPECT_EQ(dlg.List()->geometry(), QRect(tree.topLeft(), list.bottomRight()));
    EXPECT_EQ(Column(dlg.List(), 0), QStringList({"d.gpx"}));
    // 1048576 bytes is exactly the limit, so it is still written in K; one byte more would give
    // 1M.
    EXPECT_EQ(Column(dlg.List(), 1), QStringList({"1024K"}));

    dlg.Command(Dlg::ID_LAYOUT_BOTH)->trigger();
    EXPECT_TRUE(dlg.Tree()->isVisible());
    EXPECT_TRUE(dlg.List()->isVisible());
    EXPECT_EQ(dlg.Tree()->geometry(), tree);
    EXPECT_EQ(dlg.List()->geometry(), list);
}

TEST_F(FileSelector, TheSeparatorFollowsTheMouse)
{
    Dlg dlg;
    Open(dlg);
    dlg.show();
    // Sends the event straight to the dialog in its own coordinates. On release the left button is
    // the cause but no longer among those held down.
    const auto send = [&dlg](QEvent::Type type, int y) {
        QMouseEvent event(type, QPointF(100, y), dlg.mapToGlobal(QPointF(100, y)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &event);
    };
    // Grabbed 3 pixels into the bar, it keeps that offset.
    send(QEvent::MouseButtonPress, 155);
    send(QEvent::MouseMove, 103);
    // The bar starts at 152 and was pressed at 155, an offset of 3, so moving to 103 puts it at
    // 100 and the list, seven rows lower, at 107.
    EXPECT_EQ(dlg.SeparatorY(), 100);
    EXPECT_EQ(dlg.Tree()->geometry().bottom() + 1, 100);
    EXPECT_EQ(dlg.List()->geometry().top(), 107);
    send(QEvent::MouseButtonRelease, 103);
    // This move still reports the left button as held, so the dialog has to remember for itself
    // that the grab has ended.
    send(QEvent::MouseMove, 200);
    EXPECT_EQ(dlg.SeparatorY(), 100);

    // Neither pane turns inside out.
    send(QEvent::MouseButtonPress, 101);
    send(QEvent::MouseMove, -500);
    // The bar stops at the lower edge of the title band, where the tree has no height left.
    EXPECT_EQ(dlg.SeparatorY(), 23);
    send(QEvent::MouseMove, 5000);
    // At the other end the list shrinks to nothing and never gets a negative height.
    EXPECT_EQ(dlg.List()->geometry().height(), 0);
    send(QEvent::MouseButtonRelease, 5000);

    // A press on the title band moves nothing.
    const int at = dlg.SeparatorY();
    send(QEvent::MouseButtonPress, 10);
    send(QEvent::MouseMove, 60);
    send(QEvent::MouseButtonRelease, 60);
    EXPECT_EQ(dlg.SeparatorY(), at);

    // Only in the both-panes layout.
    dlg.Command(Dlg::ID_LAYOUT_TREE)->trigger();
    // Two pixels below the bar's start would grab it in the both-panes layout.
    send(QEvent::MouseButtonPress, at + 2);
    send(QEvent::MouseMove, 60);
    send(QEvent::MouseButtonRelease, 60);
    EXPECT_EQ(dlg.SeparatorY(), at);
}

TEST_F(FileSelector, ALinkBackUpIsShownButNeverOpened)
{
    Dlg dlg;
    Open(dlg);
    QTreeWidgetItem* sub = ItemAt(dlg, "data/sub");
    sub->setExpanded(true);
    QTreeWidgetItem* up = Child(sub, "up");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // Expanded by force, since no arrow offers it: even then the link must not gain children.
    up->setExpanded(true);
    EXPECT_EQ(up->childCount(), 0);
    // Its files can still be listed: it is the folder above.
    dlg.Tree()->setCurrentItem(up);
    // The path keeps the link's name and is not resolved to data/.
    EXPECT_EQ(dlg.FolderPath, Folder("data/sub/up"));
    EXPECT_EQ(Column(dlg.List(), 0), QStringList({"a.nmea", "trip9.nmea", "trip10.nmea"}));
}

TEST_F(FileSelector, AFolderThatCannotBeReadListsNothingAndSaysNothing)
{
    Dlg dlg;
    Open(dlg);
    // The item is fetched while the folder still exists, then the folder is deleted underneath it.
    // Qt removes the link inside as a link, so data/ itself survives.
    QTreeWidgetItem* sub = ItemAt(dlg, "data/sub");
    ASSERT_TRUE(QDir(m_root.filePath("data/sub")).removeRecursively());
    dlg.Tree()->setCurrentItem(sub);
    sub->setExpanded(true);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_EQ(sub->childCount(), 0);
    EXPECT_FALSE(OkEnabled(dlg));
    EXPECT_TRUE(Seams().messages.empty());

    // Root may read a folder whatever its permissions. Skipping leaves the test at once, so this
    // part has to come last.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bite as root";
    ASSERT_TRUE(QFile::setPermissions(m_root.filePath("other"), QFileDevice::Permissions()));
    dlg.Tree()->setCurrentItem(ItemAt(dlg, "other"));
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_TRUE(Seams().messages.empty());
    // The rights are given back so that the temporary folder can be emptied and removed
    // afterwards.
    QFile::setPermissions(m_root.filePath("other"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileSelector, TitleBandAndSeparatorAtAnyScale)
{
    Dlg dlg;
    Open(dlg);
    dlg.show();
    for (const qreal dpr : {1.0, 3.0}) {
        SCOPED_TRACE(dpr);
        // The image has scaled device pixels and carries the ratio, so render paints in logical
        // coordinates at either scale.
        QImage image(dlg.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        dlg.render(&image);
        const auto at = [&](int x, int y) {
            // Samples the middle of a logical pixel: at ratio 3, x = 120 covers device columns 360
            // to 362 and 361 is read.
            return image.pixelColor(static_cast<int>((x + 0.5) * dpr), static_cast<int>((y + 0.5) * dpr));
        };
        EXPECT_EQ(at(120, 22), QColor(Qt::black));
        // Rows 152 and 158 are the first and last of the seven-row separator, and 155 is its
        // middle.
        EXPECT_EQ(at(120, 152), QColor(Qt::black));
        EXPECT_EQ(at(120, 158), QColor(Qt::black));
        EXPECT_NE(at(120, 155), QColor(Qt::black));
        // Some of the title is dark blue.
        bool blue = false;
        // Searches device pixels across the first 80 logical columns of the band and stops at the
        // first exact match. One is enough, as the shapes of the letters depend on the font.
        for (int y = 0; y < qRound(22 * dpr) && !blue; ++y)
            for (int x = 0; x < qRound(80 * dpr) && !blue; ++x)
                blue = image.pixelColor(x, y) == QColor(0, 0, 0x9C);
        EXPECT_TRUE(blue);
    }
}

} // namespace
