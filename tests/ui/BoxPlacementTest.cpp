// The real message boxes stand over the window they belong to, centred on it: the modal dialog
// in front, the active window, or, while no window is active, the program's window, not the
// middle of the screen.
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The real service with its modal run replaced: the box is shown where Qt puts it, noted, and
// closed without an answer.
class PlacedBoxes : public ui::WidgetDialogs {
public:
    QWidget *parent = nullptr;
    QRect place;
    int runs = 0;

protected:
    int run(QDialog &box) override
    {
        ++runs;
        parent = box.parentWidget();
        box.show();
        place = box.geometry();
        box.hide();
        return QDialog::Rejected;
    }
};

// The windows of one case; `expected` is the one the box belongs over (nullptr: none).
struct Windows {
    std::vector<std::unique_ptr<QWidget>> all;
    QWidget *expected = nullptr;

    // Children before their parents.
    ~Windows()
    {
        while (!all.empty())
            all.pop_back();
    }

    QWidget &add(QRect place, Qt::WindowType type = Qt::Window, QWidget *parent = nullptr)
    {
        auto widget = std::make_unique<QWidget>(parent, type);
        widget->setGeometry(place);
        QWidget &made = *widget;
        all.push_back(std::move(widget));
        return made;
    }
};

struct PlacementCase {
    const char *name;
    std::function<void(Windows &)> arrange;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

// Away from the middle of the screen, so that a box centred on the screen is told apart.
const QRect kMainWindow(10, 10, 420, 300);

void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::processEvents();
}

const PlacementCase kCases[] = {
    {"OverTheActiveWindow",
     [](Windows &w) {
         w.expected = &w.add(kMainWindow);
         showActive(*w.expected);
     }},
    // A dialog has just closed and the activation has not come back yet.
    {"OverTheProgramsWindowWhileNoneIsActive",
     [](Windows &w) {
         w.expected = &w.add(kMainWindow);
         showActive(*w.expected);
         QApplication::setActiveWindow(nullptr);
     }},
    {"OverTheModalDialogInFront",
     [](Windows &w) {
         QWidget &main = w.add(kMainWindow);
         showActive(main);
         QWidget &dialog = w.add({300, 250, 300, 200}, Qt::Dialog, &main);
         dialog.setWindowModality(Qt::ApplicationModal);
         showActive(dialog);
         w.expected = &dialog;
     }},
    // A tooltip is no window to stand over; the program's window is.
    {"NotOverATooltip",
     [](Windows &w) {
         w.expected = &w.add(kMainWindow);
         showActive(*w.expected);
         w.add({500, 400, 120, 30}, Qt::ToolTip).show();
         QApplication::setActiveWindow(nullptr);
     }},
    // Only the screen is left: Qt centres the box on it.
    {"WithoutAnyWindow", [](Windows &w) { w.add(kMainWindow); }},
};

class BoxPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BoxPlacement, CentredOnTheWindowItBelongsTo)
{
    Windows windows;
    GetParam().arrange(windows);
    PlacedBoxes boxes;
    boxes.showError(QStringLiteral("El registro no se pudo guardar"));

    ASSERT_EQ(boxes.runs, 1);
    EXPECT_EQ(boxes.parent, windows.expected);
    const QPoint centre = windows.expected ? windows.expected->geometry().center()
                                           : QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(boxes.place.center().x(), centre.x(), 2);
    EXPECT_NEAR(boxes.place.center().y(), centre.y(), 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxPlacement, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
