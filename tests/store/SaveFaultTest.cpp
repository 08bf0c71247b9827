// A save let down by the machine at every step it takes: for N = 1, 2, ... the N-th call of
// the save to the database fails (busy, I/O error, disk full, a lost connection) until a save
// makes fewer calls and passes. After each failure the database is exactly as before and
// sound, and the module still holds the row as the user typed it, ready to be saved again.
#include "tests/store/StoreFixture.h"
#include "tests/support/FaultyBackend.h"
#include "platform/ui/RecordingDialogs.h"

namespace {

using enginetest::Engine;
using testsupport::Fault;

enum class Save { NewRow, ChangedRow, DeletedRow };

struct FaultCase {
    const char *name;
    Save save;
    Fault fault;
};

void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

class SaveUnderFaults : public storetest::DemoStoreOn<std::tuple<Engine, FaultCase>> {
protected:
    void SetUp() override
    {
        DemoStoreOn::SetUp();
        if (IsSkipped())
            return;
        auto faulty = std::make_unique<testsupport::FaultyBackend>(server::openBackend(database->connectionParams()));
        backend = faulty.get();
        server = std::make_unique<server::AppServer>(std::move(faulty));
        module->setRemoteServer(server.get());
        module->gStCodUsua = QStringLiteral("NOMINA");
        rows().setApplyOnPost(true); // as the screen's base form sets it
        checker = server::connectServer(database->connectionParams());
        openCompany(5, 5);
    }

    const FaultCase &testCase() const { return std::get<1>(GetParam()); }

    // Every stored row of every company, as text, in a stable order: what "unchanged" means.
    QStringList storedRows() const
    {
        QStringList lines;
        const db::RowSet all =
            checker->backend().query(QStringLiteral("SELECT * FROM NM_DIZEM ORDER BY COD_EMPR, RMT_DISE"), {});
        for (const db::Row &row : all.rows) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
            lines << cells.join(u'|');
        }
        return lines;
    }

    void expectSound() const
    {
        if (engine() != Engine::SQLite)
            return; // the server keeps its own files sound; SQLite's is ours to check
        const db::RowSet check = checker->backend().query(QStringLiteral("PRAGMA integrity_check"), {});
        ASSERT_EQ(check.rows.size(), 1u);
        EXPECT_EQ(check.rows[0][0].toString(), QStringLiteral("ok"));
    }

    // The row as the user typed it, each saved without a warning: a share of 100 for a contract
    // without rows, a budget number on row 2, or row 7 removed.
    void typeTheRow()
    {
        switch (testCase().save) {
        case Save::NewRow:
            rows().append();
            field("COD_EMPL").setAsFloat(1020304050);
            field("NRO_CONT").setAsString(QStringLiteral("5-0006"));
            field("ARB_SUCU").setAsInteger(3);
            field("ARB_CSUC").setAsString(QStringLiteral("02"));
            field("ARB_PROY").setAsInteger(12);
            field("ARB_CPRO").setAsString(QStringLiteral("P003"));
            field("ARB_AREA").setAsInteger(21);
            field("ARB_CARE").setAsString(QStringLiteral("02"));
            field("DIS_PORC").setAsFloat(100);
            break;
        case Save::ChangedRow:
            gotoRow(2);
            rows().edit();
            field("NRO_PRES").setAsString(QStringLiteral("PRES-FALLA"));
            break;
        case Save::DeletedRow:
            gotoRow(7);
            break;
        }
        typed = currentValues();
    }

    QStringList currentValues() const
    {
        QStringList values;
        for (const char *name : {"COD_EMPL", "NRO_CONT", "ARB_SUCU", "ARB_CSUC", "ARB_PROY", "ARB_CPRO",
                                 "ARB_AREA", "ARB_CARE", "DIS_PORC", "NRO_PRES"})
            values << field(name).asString();
        return values;
    }

    // The save's error, or empty when it was stored.
    QString trySave()
    {
        try {
            if (testCase().save == Save::DeletedRow)
                rows().deleteRecord();
            else
                rows().post();
        } catch (const core::Error &error) {
            return error.message();
        }
        return {};
    }

    db::DataSetState stateAsTyped() const
    {
        switch (testCase().save) {
        case Save::NewRow:
            return db::DataSetState::Insert;
        case Save::ChangedRow:
            return db::DataSetState::Edit;
        case Save::DeletedRow:
            break;
        }
        return db::DataSetState::Browse;
    }

    testsupport::FaultyBackend *backend = nullptr;
    std::unique_ptr<server::AppServer> checker;
    QStringList typed;
    ui::RecordingDialogs::Scope dialogs;
};

TEST_P(SaveUnderFaults, EachFailedStepLeavesTheDatabaseAndTheTypedRowAsTheyWere)
{
    const QStringList before = storedRows();
    const int count = rows().recordCount();
    typeTheRow();

    int call = 1;
    for (;; ++call) {
        ASSERT_LT(call, 100) << "a save that never ends";
        backend->failCall(call, testCase().fault);
        const QString message = trySave();
        if (!backend->fired()) {
            ASSERT_EQ(message, QString()) << "call " << call;
            break;
        }
        SCOPED_TRACE(QStringLiteral("call %1 failed: %2").arg(call).arg(message).toStdString());
        EXPECT_TRUE(message.contains(testsupport::faultMessage(testCase().fault))) << message.toStdString();
        EXPECT_EQ(storedRows(), before);
        expectSound();
        EXPECT_EQ(rows().state(), stateAsTyped());
        EXPECT_EQ(rows().recordCount(), count + (testCase().save == Save::NewRow ? 1 : 0));
        EXPECT_EQ(currentValues(), typed);
        if (HasFailure())
            return;
    }
    EXPECT_GT(call, 1) << "the save reached the database";
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();

    // Stored once, as typed, and nothing else changed.
    const QStringList after = storedRows();
    switch (testCase().save) {
    case Save::NewRow:
        EXPECT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(currentValues(), typed);
        break;
    case Save::ChangedRow:
        EXPECT_EQ(after.size(), before.size());
        EXPECT_NE(after, before);
        EXPECT_EQ(currentValues(), typed);
        break;
    case Save::DeletedRow:
        EXPECT_EQ(after.size(), before.size() - 1);
        EXPECT_EQ(rows().recordCount(), count - 1);
        break;
    }
    expectSound();
}

const FaultCase kFaultCases[] = {
    {"NewRowBusy", Save::NewRow, Fault::Busy},
    {"NewRowIoError", Save::NewRow, Fault::IoError},
    {"NewRowDiskFull", Save::NewRow, Fault::DiskFull},
    {"NewRowLostConnection", Save::NewRow, Fault::LostConnection},
    {"ChangedRowBusy", Save::ChangedRow, Fault::Busy},
    {"ChangedRowDiskFull", Save::ChangedRow, Fault::DiskFull},
    {"ChangedRowLostConnection", Save::ChangedRow, Fault::LostConnection},
    {"DeletedRowIoError", Save::DeletedRow, Fault::IoError},
    {"DeletedRowLostConnection", Save::DeletedRow, Fault::LostConnection},
};

INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(SaveUnderFaults, kFaultCases);

} // namespace
