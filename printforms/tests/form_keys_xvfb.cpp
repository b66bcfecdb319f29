// Keys in the form printer's window on an X server: Alt and a letter that no menu of the window
// takes (its "Datei" menu has no letter) is never typed into the field that has the focus, whose
// text is what the form prints; a plain key still is. Runs under xvfb-run (printforms/CMakeLists.txt).
#include "form_window_fixture.h"

#include "tests/support/hang_bound.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace formtest;
using formprint::FormMainWindow;

namespace {

class FormKeysTest : public FormWindowTest {
protected:
    void SetUp() override
    {
        // The application is made for the X server the test runs under, before the fixture would
        // choose the offscreen one.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        EnsureGuiApplication();
        FormWindowTest::SetUp();
    }
    QLineEdit* box(int index) const { return qobject_cast<QLineEdit*>(window_->view().controlWindow(index)); }
};

TEST_F(FormKeysTest, AnAltLetterNoMenuTakesIsNeverTypedIntoTheField)
{
    FormMainWindow& window = open({"three.csv", "standard.ini"});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kHangBoundMs));
    QLineEdit* field = box(0);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, field->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, testsupport::kHangBoundMs));
    const std::string before = field->text().toStdString();
    ASSERT_EQ(before, "Alpha GmbH");
    QTest::keyClick(window.windowHandle(), Qt::Key_End);
    for (Qt::Key key : {Qt::Key_D, Qt::Key_Q, Qt::Key_X})
        QTest::keyClick(window.windowHandle(), key, Qt::AltModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_1);
    EXPECT_EQ(field->text().toStdString(), before + "1") << "a plain key is still typed";
}

}  // namespace
