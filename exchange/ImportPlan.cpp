#include "exchange/ImportPlan.h"
#include "exchange/Texts.h"
#include "exchange/CompanyRows.h"
#include "exchange/ImportReferences.h"
#include "store/DNmDiZem.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace exchange {

namespace {

const QString kShareAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");
const QString kShareNull = QStringLiteral(u"El valor de Proporción NO puede ser Nulo !!!");
const QString kNotAShare = QStringLiteral(u"El valor de Proporción debe ser un número mayor o igual a cero !!!");
const QString kNoContract = QStringLiteral("Empleado y Nro. Contrato No Existe en Base de Datos");
const QString kNoThirdParty = QStringLiteral("Tercero No Existe en Base de Datos");
const QString kBadType = QStringLiteral(u"El Tipo debe ser E (Empleado) o T (Tercero) !!!");
const QString kBadFixed = QStringLiteral(u"La Distribución Fija debe ser S o N !!!");

const QString kEmployee = QStringLiteral("E");

struct TreeCheck {
    TreeKind kind;
    std::optional<qint64> ImportLine::*consecutive;
    QString ImportLine::*code;
    const char16_t *missing;
};

const TreeCheck kTreeChecks[] = {
    {TreeKind::Branch, &ImportLine::branch, &ImportLine::branchCode,
     u"Consecutivo o Código de Sucursal No Existe En la Base de Datos!!!"},
    {TreeKind::Project, &ImportLine::project, &ImportLine::projectCode,
     u"Consecutivo o Código del proyecto No Existe En la Base de Datos!!!"},
    {TreeKind::Area, &ImportLine::area, &ImportLine::areaCode,
     u"Consecutivo o Código de Área No Existe En la Base de Datos!!!"},
};

// Where each stored field is in the rows of the delta.
struct Columns {
    explicit Columns(const db::Delta &delta) : delta(delta) {}
    size_t at(const char *name) const
    {
        for (size_t c = 0; c < delta.columns.size(); ++c)
            if (delta.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return c;
        throw core::Error(QString::fromUtf16(exchange::texts::kSinCampo).arg(QLatin1String(name)));
    }
    const db::Delta &delta;
    const size_t user = at("ACT_USUA"), moment = at("ACT_HORA"), operation = at("ACT_ESTA"), company = at("COD_EMPR"),
                 person = at("COD_EMPL"), contract = at("NRO_CONT"), branch = at("ARB_SUCU"), branchCode = at("ARB_CSUC"),
                 project = at("ARB_PROY"), projectCode = at("ARB_CPRO"), area = at("ARB_AREA"), areaCode = at("ARB_CARE"),
                 share = at("DIS_PORC"), type = at("TIP_TERC"), costCentre = at("COD_CCOS"), number = at("RMT_DISE"),
                 budget = at("NRO_PRES"), fixed = at("DIS_FIJA");
};

db::Delta emptyDelta(const SClientDataSet &rows)
{
    db::Delta delta;
    for (const db::Field &field : rows.fields()) {
        if (field.kind() != db::FieldKind::Data)
            continue;
        delta.columns.push_back({field.fieldName(), field.dataType(), field.size()});
        delta.key.push_back(field.providerKey());
    }
    return delta;
}

struct ContractKey {
    bool employee;
    double person;
    QString contract; // empty for a third party
    bool operator==(const ContractKey &other) const = default;
};

size_t qHash(const ContractKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.employee, key.person, key.contract);
}

bool isNull(const QVariant &cell) { return !cell.isValid() || cell.isNull(); }
QVariant textCell(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }
QVariant numberCell(const std::optional<qint64> &value) { return value ? QVariant(int(*value)) : QVariant(); }

// A line that passed its own checks, completed as the save completes the row.
constexpr size_t kNone = size_t(-1);

struct Accepted {
    size_t index; // into the lines
    bool employee;
    QString contract;
    QVariant costCentre;
    size_t next = kNone; // the group's next accepted line
};

// Its lines are chained through the accepted ones, in the order of the file: the thousands of
// groups of a file make no list each.
struct Group {
    ShareTotal total;
    std::vector<int> stored; // indexes of its stored rows
    size_t first = kNone, last = kNone;
};

// The checks of one line, with what they read.
class LineChecks {
public:
    LineChecks(const ImportReferences &references, const SClientDataSet &rows, int company)
        : m_references(references), m_company(company)
    {
        for (size_t t = 0; t < std::size(kLimited); ++t) {
            const db::Field &field = rows.fieldByName(QLatin1String(kLimited[t]));
            m_limits[t] = {field.size(), field.displayLabel()};
        }
    }

    // Why the line cannot be stored as a save would store it; empty when it can, with the
    // line completed in accepted.
    QString refusalOf(const ImportLine &line, Accepted &accepted) const
    {
        if (line.company && *line.company != m_company)
            return QStringLiteral(u"La línea es de la empresa %1 y se importa en la empresa %2 !!!")
                .arg(*line.company)
                .arg(m_company);
        accepted.employee = line.type.isEmpty() || line.type == kEmployee;
        if (!accepted.employee && line.type != QLatin1String("T"))
            return kBadType;
        if (!line.fixed.isEmpty() && line.fixed != QLatin1String("S") && line.fixed != QLatin1String("N"))
            return kBadFixed;
        const QString *texts[] = {accepted.employee ? &line.contract : nullptr, &line.branchCode, &line.projectCode,
                                  &line.areaCode, &line.budget};
        for (size_t t = 0; t < std::size(texts); ++t)
            if (texts[t] && m_limits[t].size > 0 && texts[t]->size() > m_limits[t].size)
                return QStringLiteral(u"El valor de %1 tiene más de %2 caracteres !!!")
                    .arg(m_limits[t].label)
                    .arg(m_limits[t].size);
        for (const TreeCheck &check : kTreeChecks) {
            const std::optional<qint64> &consecutive = line.*check.consecutive;
            if (!consecutive || !m_references.tree().hasPair(check.kind, *consecutive, line.*check.code))
                return QString::fromUtf16(check.missing);
        }
        if (!line.share)
            return kShareNull;
        if (*line.share < 0)
            return kNotAShare;
        const double person = line.person.value_or(0.0);
        accepted.costCentre = numberCell(line.costCentre);
        if (accepted.employee) {
            const std::optional<QVariant> contractCentre = m_references.contractCostCentre(person, line.contract);
            if (!contractCentre)
                return kNoContract;
            accepted.contract = line.contract;
            if (m_references.costCentreFromContract())
                accepted.costCentre = *contractCentre;
        } else {
            accepted.contract = QStringLiteral(" ");
            if (!m_references.hasThirdParty(person))
                return kNoThirdParty;
        }
        return {};
    }

private:
    // The text fields a field's size limits, in the order refusalOf checks them.
    static constexpr const char *kLimited[] = {"NRO_CONT", "ARB_CSUC", "ARB_CPRO", "ARB_CARE", "NRO_PRES"};
    struct Limit {
        int size = 0;
        QString label;
    };

    const ImportReferences &m_references;
    int m_company;
    Limit m_limits[std::size(kLimited)];
};

// The local moment with its offset fixed, as a moment read from the database carries it: the
// same wall clock, but its date and time are not worked out from the time zone again for each of
// thousands of rows.
QDateTime presentMoment()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc());
}

// The changes of the plan, as they are made: deletes, changes of stored rows, new rows.
class Changes {
public:
    Changes(const db::Delta &empty, const QString &user, int company)
        : m_user(core::trimRight(user)), m_moment(presentMoment()), m_company(company),
          m_sources(sourcesOf(Columns(empty), empty.columns.size()))
    {
    }

    void remove(db::Row stored) { m_deletes.push_back({db::ChangeKind::Delete, std::move(stored), {}}); }
    // The index the change will have in the delta, once its kind's turn comes.
    size_t replace(db::Row stored, const ImportLine &line, const Accepted &accepted)
    {
        db::Row current = rowOf(&stored, line, accepted, m_modify);
        m_modifies.push_back({db::ChangeKind::Modify, std::move(stored), std::move(current)});
        return m_modifies.size() - 1;
    }
    size_t add(const ImportLine &line, const Accepted &accepted)
    {
        m_inserts.push_back({db::ChangeKind::Insert, {}, rowOf(nullptr, line, accepted, m_insert)});
        return m_inserts.size() - 1;
    }

    void reserveInserts(size_t count) { m_inserts.reserve(count); }
    size_t deletes() const { return m_deletes.size(); }
    size_t modifies() const { return m_modifies.size(); }
    std::vector<db::Change> take()
    {
        std::vector<db::Change> all = std::move(m_deletes);
        all.reserve(all.size() + m_modifies.size() + m_inserts.size());
        std::move(m_modifies.begin(), m_modifies.end(), std::back_inserter(all));
        std::move(m_inserts.begin(), m_inserts.end(), std::back_inserter(all));
        return all;
    }

private:
    // Where each cell of a row comes from.
    enum class Source { Kept, Company, User, Moment, Operation, Person, Contract, Branch, BranchCode, Project,
                        ProjectCode, Area, AreaCode, Share, Type, CostCentre, Budget, Fixed };

    static std::vector<Source> sourcesOf(const Columns &at, size_t width)
    {
        std::vector<Source> sources(width, Source::Kept);
        const std::pair<size_t, Source> filled[] = {
            {at.company, Source::Company},   {at.user, Source::User},
            {at.moment, Source::Moment},     {at.operation, Source::Operation},
            {at.person, Source::Person},     {at.contract, Source::Contract},
            {at.branch, Source::Branch},     {at.branchCode, Source::BranchCode},
            {at.project, Source::Project},   {at.projectCode, Source::ProjectCode},
            {at.area, Source::Area},         {at.areaCode, Source::AreaCode},
            {at.share, Source::Share},       {at.type, Source::Type},
            {at.costCentre, Source::CostCentre}, {at.budget, Source::Budget},
            {at.fixed, Source::Fixed}};
        for (const auto &[column, source] : filled)
            sources[column] = source;
        return sources;
    }

    // The row a change stores, each cell made in its place, in the form the dataset stores it
    // (platform/db/Packet.h): text without trailing blanks, whole numbers as int. A stored row
    // keeps its company and the cells no line sets; a new row has the company and nulls there.
    db::Row rowOf(const db::Row *stored, const ImportLine &line, const Accepted &accepted,
                  const QString &operation) const
    {
        db::Row row;
        row.reserve(m_sources.size());
        for (size_t c = 0; c < m_sources.size(); ++c) {
            switch (m_sources[c]) {
            case Source::Kept: row.push_back(stored ? (*stored)[c] : QVariant()); break;
            case Source::Company: row.push_back(stored ? (*stored)[c] : m_company); break;
            case Source::User: row.emplace_back(m_user); break;
            case Source::Moment: row.emplace_back(m_moment); break;
            case Source::Operation: row.emplace_back(operation); break;
            case Source::Person: row.push_back(line.person ? QVariant(*line.person) : QVariant()); break;
            // A third party's one blank, as the field stores it: fixed-length text without its
            // trailing blanks.
            case Source::Contract: row.emplace_back(core::trimRight(accepted.contract)); break;
            case Source::Branch: row.push_back(numberCell(line.branch)); break;
            case Source::BranchCode: row.emplace_back(line.branchCode); break;
            case Source::Project: row.push_back(numberCell(line.project)); break;
            case Source::ProjectCode: row.emplace_back(line.projectCode); break;
            case Source::Area: row.push_back(numberCell(line.area)); break;
            case Source::AreaCode: row.emplace_back(line.areaCode); break;
            case Source::Share: row.emplace_back(*line.share); break;
            case Source::Type: row.emplace_back(accepted.employee ? kEmployee : m_thirdParty); break;
            case Source::CostCentre: row.push_back(accepted.costCentre); break;
            case Source::Budget: row.push_back(textCell(line.budget)); break;
            case Source::Fixed: row.push_back(textCell(line.fixed)); break;
            }
        }
        return row;
    }

    // What every row of the plan shares (a cell made from its value, not copied from another cell:
    // a variant's copy goes through its type's table).
    const QString m_user;
    const QDateTime m_moment;
    const QVariant m_company;
    const QString m_insert = QStringLiteral("A"), m_modify = QStringLiteral("M");
    const QString m_thirdParty = QStringLiteral("T");
    const std::vector<Source> m_sources; // of each column
    std::vector<db::Change> m_deletes, m_modifies, m_inserts;
};

// The key of a stored row, for a lookup only: its contract shares the rows' characters.
ContractKey keyOfStored(const ImportReferences &references, int r, const Columns &at)
{
    const bool employee = references.storedText(r, at.type).trimmed() == kEmployee;
    const QVariant person = references.storedCell(r, at.person);
    return {employee, identificationKey(isNull(person) ? 0.0 : db::valueToFloat(person)),
            employee ? references.storedText(r, at.contract) : QString()};
}

double shareOfStored(const ImportReferences &references, int r, const Columns &at)
{
    const QVariant share = references.storedCell(r, at.share);
    return isNull(share) ? 0.0 : db::valueToFloat(share);
}

} // namespace

ImportPlan planImport(TDtmNmDiZem &module, const std::vector<ImportLine> &lines, bool replace, const Progress &progress)
{
    const int company = ui::application().tag();
    const ImportReferences references(module, company, replace);
    const LineChecks checks(references, module.QryNmDiZem, company);

    ImportPlan plan;
    plan.delta = emptyDelta(module.QryNmDiZem);
    const Columns at(plan.delta);
    plan.lines.resize(lines.size());

    // Each line by itself, and the contract or third party it belongs to.
    std::vector<Group> groups;
    std::vector<Accepted> accepted;
    QHash<ContractKey, size_t> groupOf;
    groups.reserve(lines.size()); // room for the most there can be: a file of thousands of lines
    accepted.reserve(lines.size());
    groupOf.reserve(static_cast<qsizetype>(lines.size()));
    ContractKey lastKey{}; // a file's lines of one contract mostly come together
    size_t lastGroup = kNone;
    ProgressSteps steps(progress, QStringLiteral("check"), static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        LinePlan &outcome = plan.lines[i];
        outcome.line = lines[i].line;
        Accepted line{i, true, {}, {}};
        outcome.reason = checks.refusalOf(lines[i], line);
        if (!outcome.reason.isEmpty()) {
            outcome.fate = LineFate::Refused;
        } else {
            const double person = identificationKey(lines[i].person.value_or(0.0));
            ContractKey key{line.employee, person, line.employee ? core::trimRight(line.contract) : QString()};
            if (lastGroup == kNone || !(key == lastKey)) {
                auto found = groupOf.constFind(key);
                if (found == groupOf.cend()) {
                    found = groupOf.insert(key, groups.size());
                    Group &group = groups.emplace_back();
                    group.total.employee = key.employee;
                    group.total.person = person;
                    group.total.contract = key.contract;
                }
                lastGroup = *found;
                lastKey = std::move(key);
            }
            Group &group = groups[lastGroup];
            if (group.last == kNone)
                group.first = accepted.size();
            else
                accepted[group.last].next = accepted.size();
            group.last = accepted.size();
            accepted.push_back(std::move(line));
        }
        steps.advance(static_cast<int>(i) + 1);
    }
    // The accepted lines of a group, in the order of the file.
    const auto forEachLine = [&accepted](const Group &group, const auto &visit) {
        for (size_t a = group.first; a != kNone; a = accepted[a].next)
            visit(accepted[a]);
    };

    // The stored rows of the contracts named.
    for (int r = 0; r < references.storedRowCount(); ++r)
        if (const auto found = groupOf.constFind(keyOfStored(references, r, at)); found != groupOf.cend()) {
            Group &group = groups[*found];
            group.stored.push_back(r);
            group.total.before += shareOfStored(references, r, at);
            ++group.total.rowsBefore;
        }

    // The share rule over each as it will be.
    for (Group &group : groups) {
        ShareTotal &total = group.total;
        total.after = replace ? 0.0 : total.before;
        total.rowsAfter = replace ? 0 : total.rowsBefore;
        forEachLine(group, [&](const Accepted &line) {
            total.after += *lines[line.index].share;
            ++total.rowsAfter;
        });
        total.over = !std::isfinite(total.after) || total.after > kShareCeiling;
        if (total.over)
            forEachLine(group, [&](const Accepted &line) {
                plan.lines[line.index].fate = LineFate::Refused;
                plan.lines[line.index].reason = kShareAbove;
            });
    }

    // The changes that store it.
    Changes changes(plan.delta, module.gStCodUsua, company);
    changes.reserveInserts(lines.size());
    struct Placed {
        size_t line;
        bool modify;
        size_t index;
    };
    std::vector<Placed> placed;
    placed.reserve(lines.size());
    for (Group &group : groups) {
        if (group.total.over)
            continue;
        QHash<qint64, int> byNumber; // the group's stored rows a line may take the place of
        if (replace)
            for (const int r : group.stored)
                if (const QVariant number = references.storedCell(r, at.number); !isNull(number))
                    byNumber.insert(db::valueToInteger(number), r);
        forEachLine(group, [&](const Accepted &line) {
            const ImportLine &source = lines[line.index];
            const auto taken = source.runningNumber ? byNumber.constFind(*source.runningNumber) : byNumber.cend();
            if (taken != byNumber.cend()) {
                plan.lines[line.index].fate = LineFate::Replaces;
                plan.lines[line.index].replacedNumber = taken.key();
                placed.push_back({line.index, true, changes.replace(references.storedRow(*taken), source, line)});
                byNumber.erase(taken);
            } else {
                plan.lines[line.index].fate = LineFate::Added;
                placed.push_back({line.index, false, changes.add(source, line)});
            }
        });
        if (replace)
            for (const int r : group.stored)
                if (const QVariant number = references.storedCell(r, at.number);
                    isNull(number) || byNumber.contains(db::valueToInteger(number))) {
                    changes.remove(references.storedRow(r));
                    ++group.total.deleted;
                }
    }
    const size_t deletes = changes.deletes(), modifies = changes.modifies();
    for (const Placed &p : placed)
        plan.lines[p.line].change = static_cast<int>(deletes + (p.modify ? 0 : modifies) + p.index);
    plan.delta.changes = changes.take();

    for (const LinePlan &line : plan.lines) {
        plan.added += line.fate == LineFate::Added;
        plan.replacing += line.fate == LineFate::Replaces;
        plan.refused += line.fate == LineFate::Refused;
    }
    plan.deleted = static_cast<int>(deletes);
    plan.totals.reserve(groups.size());
    for (Group &group : groups)
        plan.totals.push_back(std::move(group.total));
    return plan;
}

} // namespace exchange
