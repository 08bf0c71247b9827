#include "store/CostSplit.h"
#include "platform/core/Error.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace store {

namespace {

// Shares are kept to thousandths (the ceiling is 100.001): whole numbers make the split exact.
constexpr qint64 kThousandths = 1000;
constexpr qint64 kWhole = 100 * kThousandths;

qint64 thousandthsOf(double share)
{
    if (!std::isfinite(share) || share < 0)
        throw core::Error(QStringLiteral(u"El valor de Proporción debe ser un número mayor o igual a cero !!!"));
    return std::llround(share * kThousandths);
}

} // namespace

CostSplit splitCost(qint64 amountCents, const std::vector<CostShare> &shares)
{
    // A credit splits as its charge does, every part with the amount's sign.
    const bool negative = amountCents < 0;
    const __int128 amount = negative ? -__int128(amountCents) : __int128(amountCents);

    std::vector<qint64> weights;
    weights.reserve(shares.size());
    for (const CostShare &share : shares)
        weights.push_back(thousandthsOf(share.share));
    const qint64 total = std::accumulate(weights.begin(), weights.end(), qint64(0));
    const qint64 base = std::max(total, kWhole);
    // What is spread: all of it from 100 % up, else the shares' part rounded half up.
    const __int128 spread = total >= kWhole ? amount : (amount * total * 2 + kWhole) / (2 * kWhole);

    CostSplit split;
    split.parts.resize(shares.size());
    std::vector<__int128> remainders(shares.size());
    __int128 given = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        const __int128 exact = amount * weights[i];
        split.parts[i] = qint64(exact / base);
        remainders[i] = exact % base;
        given += split.parts[i];
    }
    std::vector<size_t> order(shares.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (remainders[a] != remainders[b])
            return remainders[a] > remainders[b];
        return shares[a].consecutive < shares[b].consecutive;
    });
    // At most one cent per row is missing: the fractions add up to less than the rows.
    for (size_t k = 0; given < spread && k < order.size(); ++k, ++given)
        ++split.parts[order[k]];
    split.unassigned = qint64(amount - spread);
    if (negative) {
        for (qint64 &part : split.parts)
            part = -part;
        split.unassigned = -split.unassigned;
    }
    return split;
}

qint64 centsOfText(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^(-?)(\\d{1,13})(?:[.,](\\d{1,2}))?$"));
    const QRegularExpressionMatch match = amount.match(text.trimmed());
    if (!match.hasMatch())
        throw core::Error(QStringLiteral(u"El valor debe ser un número con hasta dos decimales"));
    const QString decimals = match.captured(3).leftJustified(2, u'0');
    const qint64 cents = match.captured(2).toLongLong() * 100 + decimals.toLongLong();
    return match.captured(1).isEmpty() ? cents : -cents;
}

QString textOfCents(qint64 cents)
{
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace store
