#pragma once
// The demo database of its own per test on one engine, the data module on its server as the
// screen sets it up (the company chosen, its accounting company, the user NOMINA, the form's
// company row), and a folder for the files a test writes and reads.
#include "tests/store/StoreFixture.h"
#include "exchange/Import.h"
#include "exchange/RowExport.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/db/Value.h"

#include <QFile>
#include <QTemporaryDir>

namespace exchangetest {

using enginetest::Engine;

template <typename Param>
class ExchangeOn : public storetest::DemoStoreOn<Param> {
protected:
    using Base = storetest::DemoStoreOn<Param>;

    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        this->module->gStCodUsua = QStringLiteral("NOMINA");
        this->rows().setApplyOnPost(true); // as the screen's base form sets it
        companies.setName(QStringLiteral("CdsGnEmpre"));
        companies.setProviderName(QStringLiteral("DtsPGnEmpre"));
        companies.setRemoteServer(this->server.get());
        companies.setCommandText(QStringLiteral("Select * from gn_empre where cod_empr = :pcod_empr"));
        this->module->setCompanyDataSet(&companies);
    }

    void TearDown() override
    {
        if (this->module)
            this->module->setCompanyDataSet(nullptr);
    }

    // The company's rows on the screen, as its start-up opens them.
    void openCompany(int company)
    {
        companies.close();
        companies.paramByName(QStringLiteral("pcod_empr")).setAsInteger(company);
        companies.open();
        Base::openCompany(company, company == 669 ? 12 : company);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString write(const char *name, const QByteArray &text) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return file.fileName();
    }
    QByteArray read(const QString &file) const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    exchange::ImportResult import(const QString &file, bool dryRun, bool replace = false)
    {
        exchange::ImportOptions options;
        options.dryRun = dryRun;
        options.replace = replace;
        return exchange::importFile(*this->module, file, options);
    }

    // The stored rows of a company in the database itself: "COD_EMPL/NRO_CONT/DIS_PORC" each,
    // by running number.
    QStringList storedShares(int company)
    {
        QStringList all;
        for (const db::Row &row :
             this->database->query(QStringLiteral("SELECT COD_EMPL, NRO_CONT, DIS_PORC, RMT_DISE FROM NM_DIZEM WHERE "
                                                  "COD_EMPR = ?1 ORDER BY RMT_DISE"),
                                   {company})
                 .rows)
            all << QStringLiteral("%1:%2/%3/%4")
                       .arg(db::valueToText(row[3]), db::valueToText(row[0]), db::valueToText(row[1]).trimmed(),
                            db::valueToText(row[2]));
        return all;
    }

    ui::RecordingDialogs::Scope dialogs;
    SClientDataSet companies;
    QTemporaryDir dir;
};

using Exchange = ExchangeOn<Engine>;

template <typename Case>
class ExchangeCase : public ExchangeOn<std::tuple<Engine, Case>> {
protected:
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

} // namespace exchangetest
