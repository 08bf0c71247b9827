#pragma once
// The derived names of the distribution rows for a whole export at once, by the rules the data
// module's derived-field handler applies row by row (store/DNmDiZem.cpp, QryNmDiZemCalcFields):
// the names of the branch, project and area by their codes in the accounting company's tree,
// the person's names and internal code (an employee's, type "E", from BI_EMPLE; anyone else's
// from GN_TERCE, without an internal code), the cost centre's name, all of the company the
// screen works in; and the company's short name from the form's company rows. A row without the
// code a name needs gets no name. Each name cut to its field's size, without trailing blanks.
// The handler asks the server up to five times per row; this reads each table once.
// Threading: the user-interface thread while loading; then plain values.
#include "exchange/TreeNodes.h"

#include <QHash>
#include <QVariant>
#include <vector>

class TDtmNmDiZem;
namespace db {
class DataSet;
class Field;
}

namespace exchange {

class EXCHANGE_EXPORT DerivedNames {
public:
    DerivedNames(TDtmNmDiZem &module, int company);

    // The names of one row of the distribution rows, for the fields asked before with
    // prepare(), in that order.
    void prepare(const std::vector<const db::Field *> &derived);
    void namesOf(db::DataSet &rows, int row, std::vector<QString> &names);

private:
    enum class Source { Company, Branch, Project, Area, Names, Surnames, InternalCode, CostCentre };
    struct Person {
        QString names, surnames, internalCode;
    };
    struct Wanted {
        Source source;
        int size;
    };

    QString companyName(const QVariant &company);

    TreeNodes m_tree;
    QHash<QString, Source> m_sources;
    QHash<double, Person> m_employees;
    QHash<double, Person> m_thirdParties;
    QHash<int, QString> m_costCentres;
    db::DataSet *m_companies = nullptr;
    QHash<int, QString> m_companyNames;
    std::vector<Wanted> m_wanted;
    const db::Field *m_type = nullptr, *m_person = nullptr, *m_company = nullptr, *m_costCentre = nullptr;
    const db::Field *m_codes[3] = {};
};

} // namespace exchange
