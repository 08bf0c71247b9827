#pragma once
// The control kit's client dataset: a db::ClientDataSet with the kit's resource-only
// properties. The command is reached as lines through sql(), setSql(), addSqlLine() and
// clearSql(); the remote server is the connection's application server.
// Threading: the user-interface thread. Ownership: as db::ClientDataSet (the server is not owned).
#include "suite/controls/Export.h"
#include "platform/db/ClientDataSet.h"

class CONTROLS_EXPORT SClientDataSet : public db::ClientDataSet {
public:
    explicit SClientDataSet(const QString &name = {});
    ~SClientDataSet() override;

    // Resource-only: kept as set, read by nothing in the kit itself.
    const QString &sMainTable() const { return m_mainTable; }
    void setSMainTable(const QString &table) { m_mainTable = table; }
    bool sAuditFields() const { return m_auditFields; }
    void setSAuditFields(bool audit) { m_auditFields = audit; }
    int company() const { return m_company; }
    void setCompany(int company) { m_company = company; }

private:
    QString m_mainTable;
    bool m_auditFields = false;
    int m_company = 0;
};
