#include "suite/server/DistributionRules.h"
#include "suite/server/Texts.h"
#include "platform/db/Value.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace server {

namespace {

constexpr double kShareCeiling = 100.001;

const QString kShareAbove = texts::shareAbove();
const QString kShareNull = texts::shareNull();
const QString kNotAShare = texts::notAShare();

qsizetype columnIndex(const db::Delta &delta, const char *name)
{
    for (size_t c = 0; c < delta.columns.size(); ++c)
        if (delta.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return static_cast<qsizetype>(c);
    throw core::ServerError(texts::distributionLacksColumn(QLatin1String(name)));
}

bool isNullValue(const QVariant &value) { return !value.isValid() || value.isNull(); }

// Null reads as 0, as the desktop reads an empty field.
qint64 integerOf(const QVariant &value) { return isNullValue(value) ? 0 : db::valueToInteger(value); }
double floatOf(const QVariant &value) { return isNullValue(value) ? 0.0 : db::valueToFloat(value); }
QString textOf(const QVariant &value) { return isNullValue(value) ? QString() : db::valueToText(value); }

struct ShareColumns {
    qsizetype company, person, contract, type, share, runningNumber;

    explicit ShareColumns(const db::Delta &delta)
        : company(columnIndex(delta, "COD_EMPR")), person(columnIndex(delta, "COD_EMPL")),
          contract(columnIndex(delta, "NRO_CONT")), type(columnIndex(delta, "TIP_TERC")),
          share(columnIndex(delta, "DIS_PORC")), runningNumber(columnIndex(delta, "RMT_DISE"))
    {
    }
};

// A share as sent: a number, or text that reads as one; nothing otherwise.
std::optional<double> numberOf(const QVariant &value)
{
    try {
        return db::valueToFloat(value);
    } catch (const core::ConversionError &) {
        return std::nullopt;
    }
}

// A row without a running number cannot be found again among the stored rows: its own sum, of
// every stored row of its company, identification and kind, itself among them.
double totalByKey(Backend &backend, const ShareColumns &at, const db::Row &row)
{
    const bool employee = textOf(row[at.type]).trimmed() == QLatin1String("E");
    QString sql = QStringLiteral("SELECT SUM(DIS_PORC) FROM NM_DIZEM WHERE COD_EMPR = %1 AND COD_EMPL = %2")
                      .arg(backend.placeholder(1), backend.placeholder(2));
    std::vector<QVariant> values{integerOf(row[at.company]), floatOf(row[at.person])};
    if (employee) {
        sql += QStringLiteral(" AND NRO_CONT = %1").arg(backend.placeholder(3));
        values.emplace_back(textOf(row[at.contract]));
    }
    // Only rows of the same kind: a person may be an employee and a third party at once. Any
    // type but "E" is a third party's, a row without one included.
    sql += employee ? QStringLiteral(" AND TIP_TERC = 'E'") : QStringLiteral(" AND (TIP_TERC <> 'E' OR TIP_TERC IS NULL)");
    const db::RowSet sum = backend.query(sql, values);
    return sum.rows.empty() || sum.rows.front().empty() ? 0.0 : floatOf(sum.rows.front()[0]);
}

bool withinCeiling(double total) { return std::isfinite(total) && total <= kShareCeiling; }

// The stored rows to sum, one of each total: their running numbers, by company, as a JSON array
// ("[1,2]"), one parameter however many there are. Numbers of ours: the text needs no escaping.
class RowsToSum {
public:
    void add(qint64 company, qint64 runningNumber)
    {
        auto numbers = std::find_if(m_byCompany.begin(), m_byCompany.end(),
                                    [company](const auto &c) { return c.first == company; });
        if (numbers == m_byCompany.end()) {
            m_byCompany.emplace_back(company, QStringLiteral("["));
            numbers = m_byCompany.end() - 1;
        } else {
            numbers->second += u',';
        }
        numbers->second += QString::number(runningNumber);
    }
    // Each company with the JSON array of its numbers.
    std::vector<std::pair<qint64, QString>> byCompany() const
    {
        std::vector<std::pair<qint64, QString>> all = m_byCompany;
        for (auto &[company, numbers] : all)
            numbers += u']';
        return all;
    }

private:
    std::vector<std::pair<qint64, QString>> m_byCompany;
};

// 1 when the sum over the rows d names is above the ceiling or no finite number (which fails
// both comparisons; SQLite's NaN is null), 0 otherwise. A row alone outside every group (an
// employee's without a contract) leaves nothing to sum beyond its share, which the share's
// constraint holds.
QString judgedSum(const Backend &backend, const QString &rowsOfTheTotal)
{
    return QStringLiteral("(SELECT CASE WHEN COUNT(*) = 0 THEN 0 WHEN SUM(d.DIS_PORC) <= %1 AND SUM(d.DIS_PORC) >= %2"
                          " THEN 0 ELSE 1 END FROM NM_DIZEM AS d WHERE d.COD_EMPR = r.COD_EMPR AND d.COD_EMPL = r.COD_EMPL %3)")
        .arg(backend.placeholder(3), backend.placeholder(4), rowsOfTheTotal);
}

// Whether any total of one company's rows is above the ceiling or no finite number, in one
// statement: per row (n.value its running number, r the stored row it names), the sum of every
// stored row of its company, identification and kind (of its contract for an employee's row,
// "E", found by the index over the contract; of all a third party's rows, any other type or
// none), the row itself among them. Parameters: the company, the numbers, the ceiling, the floor.
QString overCeilingSql(const Backend &backend)
{
    const bool postgres = backend.engineName() == QLatin1String("PostgreSQL");
    const QString numbers =
        postgres ? QStringLiteral("json_array_elements_text(CAST(%1 AS json)) AS n(value)"
                                  " JOIN NM_DIZEM AS r ON r.COD_EMPR = %2 AND r.RMT_DISE = CAST(n.value AS INTEGER)")
                 // CROSS JOIN keeps SQLite's order: the numbers first, then each row by its index.
                 : QStringLiteral("json_each(%1) AS n CROSS JOIN NM_DIZEM AS r ON r.COD_EMPR = %2 AND r.RMT_DISE = n.value");
    return QStringLiteral("SELECT 1 FROM %1 WHERE CASE WHEN r.TIP_TERC = 'E' THEN %2 ELSE %3 END = 1 LIMIT 1")
        .arg(numbers.arg(backend.placeholder(2), backend.placeholder(1)),
             judgedSum(backend, QStringLiteral("AND d.NRO_CONT = r.NRO_CONT AND d.TIP_TERC = 'E'")),
             judgedSum(backend, QStringLiteral("AND (d.TIP_TERC <> 'E' OR d.TIP_TERC IS NULL)")));
}

// The statement's text, made once per engine: a save of one row from the screen runs it too.
const QString &overCeilingText(const Backend &backend)
{
    if (backend.engineName() == QLatin1String("PostgreSQL")) {
        static const QString postgres = overCeilingSql(backend);
        return postgres;
    }
    static const QString sqlite = overCeilingSql(backend);
    return sqlite;
}

bool anyTotalAbove(Backend &backend, const RowsToSum &rows)
{
    for (const auto &[company, numbers] : rows.byCompany())
        if (!backend.query(overCeilingText(backend), {company, numbers, kShareCeiling, std::numeric_limits<double>::lowest()})
                 .rows.empty())
            return true;
    return false;
}

// The rows whose totals are one: of a company, person, kind and an employee's contract (text
// without its trailing blanks, as CHAR compares it).
struct SameTotal {
    qint64 company;
    double person;
    QString contract; // an employee's; a third party's rows are summed whatever their contract
    bool employee;
    bool operator==(const SameTotal &other) const = default;
};

size_t qHash(const SameTotal &key, size_t seed = 0)
{
    return qHashMulti(seed, key.company, key.person, key.contract, key.employee);
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// True when the key was not there yet.
bool insertOnce(QSet<SameTotal> &set, const SameTotal &key)
{
    const qsizetype before = set.size();
    set.insert(key);
    return set.size() != before;
}

} // namespace

void checkShareValues(const db::Delta &delta)
{
    const qsizetype share = columnIndex(delta, "DIS_PORC");
    for (const db::Change &change : delta.changes) {
        if (change.kind == db::ChangeKind::Delete)
            continue;
        const QVariant &value = change.current[share];
        if (isNullValue(value))
            throw RuleRefusal(kShareNull);
        // NaN passes every comparison of the sum rule, and an infinity or a negative share
        // leaves no total that means anything.
        const std::optional<double> number = numberOf(value);
        if (!number || !std::isfinite(*number) || *number < 0)
            throw RuleRefusal(kNotAShare);
    }
}

void checkDistributionShares(Backend &backend, const db::Delta &delta)
{
    const ShareColumns at(delta);
    // Once all are stored, the rows of one company, identification and kind (and contract, for an
    // employee's) have one total between them: an import's thousands of rows are summed in one
    // statement, once per contract.
    // A row a later change of the delta edits or deletes again is not as the delta leaves it: its
    // number may name another row by then, or none, so another row of its total stands for it.
    QHash<std::pair<qint64, qint64>, size_t> lastTouch; // company and number: the last change whose original it is
    for (size_t c = 0; c < delta.changes.size(); ++c)
        if (const db::Change &change = delta.changes[c];
            change.kind != db::ChangeKind::Insert && !isNullValue(change.original[at.runningNumber]))
            lastTouch[{integerOf(change.original[at.company]), integerOf(change.original[at.runningNumber])}] = c;
    QSet<SameTotal> summed;
    summed.reserve(static_cast<qsizetype>(delta.changes.size()));
    std::optional<SameTotal> previous; // the rows of one total mostly come together
    RowsToSum rows;
    for (size_t c = 0; c < delta.changes.size(); ++c) {
        const db::Change &change = delta.changes[c];
        if (change.kind == db::ChangeKind::Delete)
            continue;
        const db::Row &row = change.current;
        if (isNullValue(row[at.runningNumber])) {
            if (!withinCeiling(totalByKey(backend, at, row)))
                throw RuleRefusal(kShareAbove);
            continue;
        }
        const qint64 company = integerOf(row[at.company]), runningNumber = integerOf(row[at.runningNumber]);
        if (!lastTouch.isEmpty()) { // an import's new rows touch none again
            const auto touched = lastTouch.constFind({company, runningNumber});
            if (touched != lastTouch.cend() && *touched > c)
                continue;
        }
        const bool employee = textOf(row[at.type]).trimmed() == QLatin1String("E");
        SameTotal total{company, floatOf(row[at.person]) + 0.0,
                        employee ? withoutTrailingBlanks(textOf(row[at.contract])) : QString(), employee};
        if (previous && total == *previous)
            continue;
        if (insertOnce(summed, total))
            rows.add(company, runningNumber);
        previous = std::move(total);
    }
    if (anyTotalAbove(backend, rows))
        throw RuleRefusal(kShareAbove);
}

RunningNumbers::RunningNumbers(Backend &backend, const db::Delta &delta)
    : m_backend(backend), m_company(columnIndex(delta, "COD_EMPR")), m_runningNumber(columnIndex(delta, "RMT_DISE"))
{
}

void RunningNumbers::give(db::Row &inserted)
{
    const qint64 companyCode = integerOf(inserted[m_company]);
    auto next = std::find_if(m_next.begin(), m_next.end(), [companyCode](const auto &n) { return n.first == companyCode; });
    if (next == m_next.end()) {
        const db::RowSet highest = m_backend.query(
            QStringLiteral("SELECT MAX(RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = %1").arg(m_backend.placeholder(1)),
            {companyCode});
        m_next.emplace_back(companyCode,
                            (highest.rows.empty() || highest.rows.front().empty() ? 0 : integerOf(highest.rows.front()[0]))
                                + 1);
        next = m_next.end() - 1;
    }
    if (next->second > std::numeric_limits<qint32>::max())
        throw RuleRefusal(texts::noRunningNumbersLeft(companyCode));
    inserted[m_runningNumber] = static_cast<qint32>(next->second++);
}

} // namespace server
