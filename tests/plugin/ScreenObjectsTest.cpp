// Creation and release of the four screen objects, and the remembered form's resize, with
// stand-in screen classes that log what happens to them.
#include "plugin/ScreenObjects.h"

#include "platform/core/Error.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QWidget>
#include <array>
#include <optional>

using cnmdizem::FormResize;
using cnmdizem::RememberedForm;
using cnmdizem::ScreenFactory;
using cnmdizem::ScreenObjects;
using cnmdizem::ScreenSlot;

namespace {

QStringList eventLog;

class LoggedObject : public QObject {
public:
    // The owner becomes the Qt parent, so deleting the owner deletes this object too and logs its
    // "free" line.
    LoggedObject(const QString &name, QObject *owner) : QObject(owner), m_name(name) {}
    ~LoggedObject() override { eventLog.append(QStringLiteral("free ") + m_name); }

private:
    QString m_name;
};

// Has no parent, unlike LoggedObject, so deleting the owner leaves it alive. Closing and freeing
// log separate lines, which lets a test check that the one comes before the other.
class LoggedForm : public QWidget {
public:
    LoggedForm() = default;
    ~LoggedForm() override { eventLog.append(QStringLiteral("free Form")); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Qt sends a close event even to a widget that was never shown, so this line appears
        // without a visible window.
        eventLog.append(QStringLiteral("close Form"));
        QWidget::closeEvent(event);
    }
};

const char *slotName(ScreenSlot slot)
{
    switch (slot) {
    case ScreenSlot::DataModule: return "DataModule";
    case ScreenSlot::GenericDataModule: return "GenericDataModule";
    case ScreenSlot::Form: return "Form";
    case ScreenSlot::Capture: return "Capture";
    }
    // All four enumerators return above; this only gives the function a value on its last path.
    return "";
}

// Four slots whose module-wide references live here; start logs which references it finds set,
// and the slot named in failingSlot throws from its creation handlers.
class ScreenObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eventLog.clear();
        for (ScreenSlot slot : {ScreenSlot::DataModule, ScreenSlot::GenericDataModule, ScreenSlot::Form,
                                ScreenSlot::Capture})
            objects.setFactory(slot, factory(slot));
    }

    ScreenFactory factory(ScreenSlot slot)
    {
        const QString name = QString::fromLatin1(slotName(slot));
        // The slot's numeric value is its index here, so the enumerators must stay within 0 to 3.
        // The reference is to the fixture's array element, not to a local, so the setter below may
        // keep it after this function returns.
        QObject *&reference = references[std::size_t(slot)];
        return {
            [=](QObject *owner) -> QObject * {
                eventLog.append(QStringLiteral("construct ") + name);
                // The form ignores the owner it is given, so only ScreenObjects can free it.
                if (slot == ScreenSlot::Form)
                    return new LoggedForm;
                return new LoggedObject(name, owner);
            },
            [&reference](QObject *instance) { reference = instance; },
            [=, this](QObject *instance) {
                // Taken at the moment start runs and walked by index, so the names come in slot
                // order: with the first three set, the line ends in
                // "DataModule,GenericDataModule,Form".
                QStringList set;
                for (std::size_t i = 0; i < references.size(); ++i)
                    if (references[i])
                        set.append(QString::fromLatin1(slotName(ScreenSlot(i))));
                eventLog.append(QStringLiteral("start %1 sees %2").arg(name, set.join(u',')));
                EXPECT_EQ(references[std::size_t(slot)], instance);
                // An empty failingSlot equals no slot, so nothing throws by default. The throw
                // comes after the reference was set and logged, so a failed creation has something
                // to undo.
                if (slot == failingSlot)
                    throw core::Error(QStringLiteral("servidor no disponible"));
            },
            {}};
    }

    QObject *reference(ScreenSlot slot) const { return references[std::size_t(slot)]; }

    QObject owner;
    std::array<QObject *, 4> references{};
    std::optional<ScreenSlot> failingSlot;
    // Declared last and so destroyed first, while the owner and the references that its factories
    // write to still exist.
    ScreenObjects objects;
};

TEST_F(ScreenObjectsTest, CreatesInOrderEachReferenceSetBeforeItsHandlersRun)
{
    objects.create(&owner);
    // Each start sees its own name and the earlier ones, never a later one: a slot is constructed,
    // set and started before the next is constructed.
    EXPECT_EQ(eventLog, (QStringList{
                            "construct DataModule", "start DataModule sees DataModule",
                            "construct GenericDataModule", "start GenericDataModule sees DataModule,GenericDataModule",
                            "construct Form", "start Form sees DataModule,GenericDataModule,Form",
                            "construct Capture", "start Capture sees DataModule,GenericDataModule,Form,Capture"}));
    EXPECT_EQ(objects.instance(ScreenSlot::DataModule)->parent(), &owner);
    objects.release();
}

TEST_F(ScreenObjectsTest, ReleasesFormFirstGenericDataModuleLastAndNeverTwice)
{
    objects.create(&owner);
    eventLog.clear();
    objects.release();
    // The second call must add nothing: the list below covers both calls and holds each "free"
    // once.
    objects.release();
    EXPECT_EQ(eventLog, (QStringList{"close Form", "free Form", "free Capture", "free DataModule",
                                     "free GenericDataModule"}));
    for (QObject *ref : references)
        EXPECT_EQ(ref, nullptr);
}

TEST_F(ScreenObjectsTest, FailedCreationUnsetsItsReferenceAndKeepsTheEarlierOnes)
{
    failingSlot = ScreenSlot::Form;
    EXPECT_THROW(objects.create(&owner), core::Error);
    // The form was already constructed when its start threw, so create itself has to free it
    // before the error leaves.
    EXPECT_EQ(eventLog.last(), "free Form");
    EXPECT_FALSE(eventLog.contains("construct Capture"));
    EXPECT_EQ(reference(ScreenSlot::Form), nullptr);
    EXPECT_EQ(objects.instance(ScreenSlot::Form), nullptr);
    // Asserted rather than expected: the release below has nothing to show if these two are gone.
    ASSERT_NE(reference(ScreenSlot::DataModule), nullptr);
    ASSERT_NE(reference(ScreenSlot::GenericDataModule), nullptr);

    eventLog.clear();
    objects.release();
    EXPECT_EQ(eventLog, (QStringList{"free DataModule", "free GenericDataModule"}));
}

TEST_F(ScreenObjectsTest, SecondCreateReleasesTheFirstInstancesOnce)
{
    objects.create(&owner);
    objects.create(&owner);
    // One "free" before the explicit release, from the first set, and two after it: two objects
    // made, two freed.
    EXPECT_EQ(eventLog.count("free DataModule"), 1);
    EXPECT_EQ(eventLog.count("free Form"), 1);
    objects.release();
    EXPECT_EQ(eventLog.count("free DataModule"), 2);
}

TEST_F(ScreenObjectsTest, InstancesTheOwnerFreedFirstAreNotFreedAgain)
{
    auto *shortLivedOwner = new QObject;
    objects.create(shortLivedOwner);
    delete shortLivedOwner;  // takes the three modules with it
    // Drops the three "free" lines logged by the owner's deletion. The form has no parent, so it
    // alone is left for release, which must not touch the three dead pointers.
    eventLog.clear();
    objects.release();
    EXPECT_EQ(eventLog, (QStringList{"close Form", "free Form"}));
}

// The form's own closing in place of QWidget::close; when it fails, the failure is shown and
// the release goes on: the unload leaves nothing behind whose code goes with the library.
TEST_F(ScreenObjectsTest, AClosingThatFailsIsShownAndEverythingIsFreedAllTheSame)
{
    // Keeps the usual construct, set and start and replaces only close, so the log shows "own
    // close Form" where "close Form" would stand.
    ScreenFactory form = factory(ScreenSlot::Form);
    form.close = [](QObject *) {
        eventLog.append(QStringLiteral("own close Form"));
        throw core::Error(QStringLiteral("no se pudo cerrar"));
    };
    objects.setFactory(ScreenSlot::Form, form);
    objects.create(&owner);
    eventLog.clear();
    // Must exist before release, so that the message shown there is recorded for texts().
    ui::RecordingDialogs::Scope boxes;
    objects.release();
    EXPECT_EQ(eventLog, (QStringList{"own close Form", "free Form", "free Capture", "free DataModule",
                                     "free GenericDataModule"}));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("no se pudo cerrar")});
    for (QObject *ref : references)
        EXPECT_EQ(ref, nullptr);
}

TEST(ScreenObjects, SlotsWithoutFactoryStayEmpty)
{
    ScreenObjects objects;
    QObject owner;
    // With no factory set, create neither throws nor gives the owner a child.
    objects.create(&owner);
    EXPECT_EQ(objects.instance(ScreenSlot::Form), nullptr);
    EXPECT_TRUE(owner.children().isEmpty());
    objects.release();
}

// A form whose resize records its calls.
class RememberedFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two callbacks write different shapes, "800x600" and "height 600", so a test can tell
        // which one was called.
        remembered.setResize({[this](QObject *, qint32 w, qint32 h) { calls.append(QStringLiteral("%1x%2").arg(w).arg(h)); },
                              [this](QObject *, qint32 h) { calls.append(QStringLiteral("height %1").arg(h)); }});
    }
    QStringList calls;
    RememberedForm remembered;
};

TEST_F(RememberedFormTest, WithoutAFormNothingIsResizedAndThereIsNoHandle)
{
    remembered.cambiarTamano(800, 600);
    remembered.cambiarAltura(600);
    // The text overload gets valid numbers here, so it is the absent form, not a conversion error,
    // that stops the call.
    remembered.cambiarTamano(QStringLiteral("800"), QStringLiteral("600"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(remembered.windowHandle(), 0u);
}

TEST_F(RememberedFormTest, ResizesInTheOrderReceivedAndGivesTheWindowHandle)
{
    QWidget form;
    remembered.remember(&form);
    remembered.cambiarTamano(800, 600);
    remembered.cambiarAltura(500);
    // Spaces around a number are accepted, and a negative value is passed on unchanged, giving
    // "1024x-7".
    remembered.cambiarTamano(QStringLiteral(" 1024 "), QStringLiteral("-7"));
    EXPECT_EQ(calls, (QStringList{"800x600", "height 500", "1024x-7"}));
    EXPECT_NE(remembered.windowHandle(), 0u);
    EXPECT_EQ(remembered.windowHandle(), quintptr(form.winId()));
}

TEST_F(RememberedFormTest, BadSecondTextResizesNothing)
{
    QWidget form;
    remembered.remember(&form);
    // The width is valid and only the height fails. The empty log at the end shows that both texts
    // are converted before the form is touched.
    EXPECT_THROW(remembered.cambiarTamano(QStringLiteral("800"), QStringLiteral("alto")), core::ConversionError);
    // One more than 2147483647, the largest qint32: out of range is an error too, not a wrapped
    // value.
    EXPECT_THROW(remembered.cambiarTamano(QStringLiteral("800"), QStringLiteral("2147483648")), core::ConversionError);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RememberedFormTest, FreedFormIsForgotten)
{
    auto *form = new QWidget;
    remembered.remember(form);
    // The remembered form is deleted without telling RememberedForm, which must then behave as if
    // none had been given.
    delete form;
    remembered.cambiarTamano(800, 600);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(remembered.windowHandle(), 0u);
}

} // namespace
