// The window as the clerk sees it: every editor in view at the start size, the logo in its
// place inside the window, the band's commands inside their panel, grid titles shown whole,
// and no command that only a hover reveals.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/controls/QbeEntryDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <set>

using namespace screentest;

namespace {

// Where a widget is, in the coordinates of `root`.
QRect placeIn(const QWidget &widget, const QWidget &root)
{
    return {widget.mapTo(&root, QPoint(0, 0)), widget.size()};
}

class WindowLayout : public ScreenTest {
protected:
    void showAt(QSize size)
    {
        ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
        // The cost-centre line is one of the editing area's lines: it is in view with the others.
        form().ActivarCentrodeCosto(true);
        form().resize(size);
        form().show();
        QApplication::processEvents();
        ASSERT_EQ(form().size(), size);
    }

    // The band's commands lie inside the menu panel, which ends before the logo.
    void expectBandInPlace() const
    {
        const QWidget &menu = *form().PnlMenu;
        const QRect panel = menu.rect();
        for (const QWidget *child : menu.findChildren<QWidget *>()) {
            if (child->isVisible()) {
                EXPECT_TRUE(panel.contains(placeIn(*child, menu))) << child->objectName().toStdString();
            }
        }
        EXPECT_LT(placeIn(menu, form()).right(), placeIn(*form().ImgQuelvo, form()).left());
    }
};

struct WindowSize {
    const char *name;
    QSize size;
};

void PrintTo(const WindowSize &c, std::ostream *os)
{
    *os << c.name;
}

class WindowAtSize : public WindowLayout, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(WindowAtSize, EveryEditorInViewWithoutScrolling)
{
    showAt(GetParam().size);
    const QScrollArea &box = *form().ScBFrm;
    const QWidget &view = *box.viewport();
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);

    std::set<QString> inView;
    for (const QWidget *child : form().areaEdicion()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        EXPECT_TRUE(view.rect().contains(placeIn(*child, view))) << child->objectName().toStdString();
        inView.insert(child->objectName());
    }
    // The lines the clerk had to scroll to.
    for (const char *name : {"DBEdtCOD_CCOS", "DBEdtDtfNmbCodCcos", "QPFldCOD_CCOS", "Label8", "DBEdit3"})
        EXPECT_EQ(inView.count(QString::fromLatin1(name)), 1u) << name;

    // The grid keeps at least its titles and one row above the editors.
    const TQuelvoDBgrid &grid = *form().DBGFrm;
    EXPECT_GE(grid.viewport()->height(), grid.verticalHeader()->defaultSectionSize());
}

TEST_P(WindowAtSize, LogoRightAfterTheMenuPanelInsideTheWindow)
{
    showAt(GetParam().size);
    const QLabel &logo = *form().ImgQuelvo;
    const QRect place = placeIn(logo, form());
    EXPECT_NEAR(place.left(), 540, 2);
    EXPECT_LE(place.right(), form().width() - 1);
    EXPECT_LE(logo.fontMetrics().horizontalAdvance(logo.text()), logo.contentsRect().width());
    EXPECT_EQ(form().PnlMenu->width(), 539);
    expectBandInPlace();
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowAtSize,
                         ::testing::Values(WindowSize{"FormsStartSize", {726, 510}},
                                           // The host's window starts at 800 x 600 with its status bar.
                                           WindowSize{"HostsStartArea", {800, 578}},
                                           WindowSize{"Maximised", {1280, 900}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A condition in force adds its line to the band: the commands keep their places and the band
// still fits its panel, with a condition on several columns.
TEST_F(WindowLayout, ConditionLineFitsTheBand)
{
    showAt({726, 510});
    const QPoint printBefore = form().spbReporte->pos();
    const QPoint navigatorBefore = form().QNvgdrFrm->pos();
    dialogs->pushModalHandler([](QDialog &entry) {
        auto &qbe = dynamic_cast<QbeEntryDialog &>(entry);
        qbe.state(QStringLiteral("NRO_CONT"), controls::QbeOperator::Equal, QStringLiteral("5-0001"));
        qbe.state(QStringLiteral("ARB_CSUC"), controls::QbeOperator::Equal, QStringLiteral("01"));
        qbe.state(QStringLiteral("ARB_CPRO"), controls::QbeOperator::Equal, QStringLiteral("P001"));
        qbe.state(QStringLiteral("ARB_CARE"), controls::QbeOperator::Equal, QStringLiteral("01"));
        entry.accept();
    });
    form().DBQbe1->click();
    QApplication::processEvents();

    ASSERT_TRUE(form().PnlFiltQbe->isVisible()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(form().spbReporte->pos(), printBefore);
    EXPECT_EQ(form().QNvgdrFrm->pos(), navigatorBefore);
    expectBandInPlace();
}

TEST_F(WindowLayout, GridTitlesShownWhole)
{
    showAt({726, 510});
    const QHeaderView &header = *form().DBGFrm->horizontalHeader();
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    // With whole rows selected every title is drawn bold.
    QFont bold = header.font();
    bold.setBold(true);
    const QFontMetrics drawn(bold);
    const QAbstractItemModel &model = *header.model();
    ASSERT_EQ(model.columnCount(), 22);
    for (int c = 0; c < model.columnCount(); ++c) {
        const QString title = model.headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header.sectionSize(c), drawn.horizontalAdvance(title) + margins) << title.toStdString();
    }
}

// ---- commands drawn as commands: each shows something before the pointer comes near it.

class CommandLook : public WindowLayout, public ::testing::WithParamInterface<const char *> {};

TEST_P(CommandLook, VisibleWithoutHover)
{
    showAt({726, 510});
    auto *button = component<QToolButton>(QString::fromLatin1(GetParam()));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(button->underMouse());
    EXPECT_TRUE(button->autoRaise()) << "flat, as the suite's commands are";
    // Drawn as it stands: a flat button with neither picture nor caption is one plain colour.
    const QImage drawn = button->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            colours.insert(drawn.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Screen, CommandLook,
                         ::testing::Values("QNotas1", "NotasQuelvo", "QPFldCOD_EMPL", "spbReporte", "spbPreview"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
