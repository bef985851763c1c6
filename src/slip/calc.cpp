/*
 * Computes the derived columns and totals of a slip grid, and converts cost prices into unit
 * prices by a markup rate. Keisan is the center: for each row up to the last used one, it tidies
 * the three number columns and writes Amount and Cost from KAKEZAN and Rate from WARIZAN. At the
 * same time it sums every amount (G), the taxable amounts (K) and the costs (C). From these sums
 * it fills the tax, total, gross-profit and rate texts of the status panels. N24Click converts the
 * cursor row and KAKERITU_ALL converts every row, both through markupUnitPrice, and each ends by
 * running Keisan again so the totals follow the new prices.
 */
#include "slip/calc.h"

#include <cmath>
#include <limits>

#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/string_grid.h"

namespace {

constexpr long double kTaxRate = 0.05L;
constexpr long double kTaxIncluded = 1.05L;

// Whole numbers from extended precision, held at the limits of the 64-bit range.
std::int64_t toInt64(long double v) {
    // NaN gives 0, and values beyond the int64 range clamp to its ends instead of being converted
    // out of range.
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0L) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0L) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

QString amountText(const Money& m) { return numfmt::formatN(m, 0); }
QString amountText(std::int64_t v) { return numfmt::formatN(Money::fromInt(v), 0); }

// The tax of an amount by the rounding mode; 0 under an unknown mode.
std::int64_t taxOf(const Money& amount, std::uint8_t mode) {
    const long double a = amount.toLongDouble();
    switch (mode) {
    case hasuu::Kirisute:
        return toInt64(numfmt::wholePart15(a * kTaxRate));
    case hasuu::Kiriage:
        // Ceil_New applies the 5% rate itself, so the plain amount is passed; the other two cases
        // multiply first.
        return Ceil_New(a);
    case hasuu::Sisyagonyu:
        return Roundoff(a * kTaxRate);
    default:
        return 0;
    }
}

// Tax contained in a tax-included amount, cut to whole units.
std::int64_t containedTax(const Money& amount) {
    const long double a = amount.toLongDouble();
    // With the tax included, the contained tax is the amount minus amount/1.05, truncated: for
    // 1050 that is 1050 − 1000 = 50.
    return toInt64(numfmt::wholePart15(a - a / kTaxIncluded));
}

bool isNumberColumn(int col) {
    return col == slipcol::Quantity || col == slipcol::UnitPrice || col == slipcol::CostPrice;
}

// The last row holding anything in columns 1 and up; 0 when none.
int lastUsedRow(const StringGrid& g) {
    // Column 0 and row 0 are never examined, so a grid whose only content is there counts as
    // unused.
    for (int r = g.RowCount() - 1; r >= 1; --r) {
        for (int c = 1; c < g.ColCount(); ++c) {
            if (!g.cell(c, r).isEmpty()) return r;
        }
    }
    return 0;
}

QString rateText(long double r) { return numfmt::cutAfterFirstDecimal(numfmt::decimalText15(r)); }

}  // namespace

// Rounds half away from zero: 2.5 gives 3 and −2.5 gives −3.
std::int64_t Roundoff(long double x) { return toInt64(std::trunc(x >= 0 ? x + 0.5L : x - 0.5L)); }

std::int64_t Ceil_New(long double x) {
    const long double t = x * kTaxRate;
    // Rounds away from zero: 101 × 0.05 = 5.05 gives 6, and −101 gives −6.
    return toInt64(x >= 0 ? std::ceil(t) : std::floor(t));
}

bool MOJITOKAZU(const QString& text) {
    if (text.isEmpty()) return false;
    // Accepts only digits, dots and a leading minus, so the text "-" alone also passes; the later
    // parse decides the rest.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') continue;
        if (c == u'.') continue;
        if (c == u'-' && i == 0) continue;
        return false;
    }
    return true;
}

long double STR_TO_FLOAT_DEF(const QString& text, long double def) {
    long double v;
    return numfmt::tryParseFloat(text, v) ? v : def;
}

QString KAKEZAN(const QString& quantity, const QString& price, std::uint8_t hasuuMode, bool zeroPrint,
                bool* overflow) {
    if (overflow) *overflow = false;
    // A lone "-" in either input means no value, not an overflow.
    if (quantity == QLatin1String("-") || price == QLatin1String("-")) return {};
    const auto q = Money::fromText(quantity);
    const auto p = Money::fromText(price);
    const auto product = (q && p) ? Money::multiply(*q, *p) : std::nullopt;
    // Text that Money cannot parse is reported through overflow just as a too-large product is.
    if (!product) {
        if (overflow) *overflow = true;
        return {};
    }
    const QString P = product->toString();
    if (!P.contains(u'.')) return P;

    // Rounded from the exact decimal product (value times 10^8): in binary floating point
    // a product such as 1.3 x 45 = 58.5 comes out just below its half and would round down.
    using i128 = __int128;
    constexpr i128 unit = i128(Money::kScale) * Money::kScale;
    const i128 exact = i128(q->raw()) * p->raw();
    const i128 whole = exact / unit;  // toward zero
    const i128 rest = exact % unit;
    std::int64_t rounded;
    switch (hasuuMode) {
    case hasuu::Kiriage:
        // Rounding up follows the sign of the quantity text, not of the product: 1.3 × 45 gives
        // 59, and −1.3 × 45 gives −59.
        if (quantity.startsWith(u'-'))
            rounded = std::int64_t(rest < 0 ? whole - 1 : whole);  // floor
        else
            rounded = std::int64_t(rest > 0 ? whole + 1 : whole);  // ceiling
        break;
    case hasuu::Sisyagonyu: {
        const i128 half = unit / 2;
        // Half away from zero on the exact remainder: 1.3 × 45 has a remainder of exactly half and
        // gives 59.
        rounded = std::int64_t(rest >= half ? whole + 1 : (rest <= -half ? whole - 1 : whole));
        break;
    }
    default:  // 切り捨て: the part before the "."
        rounded = product->wholePart();
        break;
    }
    // A product that rounds to 0, such as 0.1 × 3 cut down, gives an empty cell unless zero
    // printing is on.
    if (rounded == 0 && !zeroPrint) return {};
    return QString::number(rounded);
}

QString WARIZAN(const QString& numerator, const QString& denominator) {
    // An empty input or a denominator of exactly "0" gives an empty rate. Other zero spellings
    // reach the division and are caught by the finiteness check below.
    if (numerator.isEmpty() || denominator.isEmpty() || denominator == QLatin1String("0")) return {};
    long double n, d;
    if (!numfmt::tryParseFloat(numerator, n) || !numfmt::tryParseFloat(denominator, d)) return {};
    const long double r = n / d * 100.0L;
    // The percentage must lie between 0.09 and 999.9; anything outside that range, infinite or NaN
    // shows as empty.
    if (!std::isfinite(r) || r < 0.09L || r > 999.9L) return {};
    return rateText(r);
}

Money ZEIKIN2(const Money& amount, std::uint8_t hasuuMode) { return Money::fromInt(taxOf(amount, hasuuMode)); }

QString ZEIKIN(const Money& amount, std::uint8_t hasuuMode) { return amountText(ZEIKIN2(amount, hasuuMode)); }

QString KOMI(const Money& total, const Money& taxableBase, std::uint8_t hasuuMode) {
    // Any mode number above Sisyagonyu returns "0" instead of a total.
    if (hasuuMode > hasuu::Sisyagonyu) return QStringLiteral("0");
    return amountText(total + ZEIKIN2(taxableBase, hasuuMode));
}

KeisanResult Keisan(StringGrid& g, const KeisanSettings& s) {
    using namespace slipcol;
    KeisanResult res;
    Money G, K, C;

    // Only the line being typed loses the number being typed; a line that overflows elsewhere
    // (pasted, loaded) leaves the typed cell alone and is reported once, after the pass.
    auto digitOverflow = [&](int r) {
        ++res.digitOverflows;
        if (r == g.Row() && isNumberColumn(g.Col())) {
            g.setCell(g.Col(), g.Row(), QString());
            if (s.onDigitOverflow)
                s.onDigitOverflow();
            else
                dialogs::notice(QStringLiteral("桁オーバーです。"));
        } else if (!res.overflowRows.contains(r)) {
            res.overflowRows.append(r);
        }
    };
    // Rows after the last used one are left untouched.
    const int last = lastUsedRow(g);
    for (int r = 1; r <= last; ++r) {
        for (int c : {Quantity, UnitPrice, CostPrice}) {
            const QString& t = g.cell(c, r);
            // "-" is always cleared from the number columns; "0" is cleared too unless zero
            // printing is on.
            if (t == QLatin1String("-") || (!s.ZERO_PRINT && t == QLatin1String("0"))) g.setCell(c, r, QString());
        }

        // Amount is Quantity × UnitPrice and Cost is Quantity × CostPrice. Each target is
        // overwritten, and is emptied when either factor is not numeric text.
        for (auto [target, priceCol] : {std::pair{Amount, UnitPrice}, std::pair{Cost, CostPrice}}) {
            // The quantity is read again for the second product, because an overflow on the cursor
            // row may have just cleared it.
            const QString q = g.cell(Quantity, r);
            const QString p = g.cell(priceCol, r);
            QString value;
            if (MOJITOKAZU(q) && MOJITOKAZU(p)) {
                bool over = false;
                value = KAKEZAN(q, p, s.HASUU_MODE, s.ZERO_PRINT, &over);
                if (over) digitOverflow(r);
            }
            g.setCell(target, r, value);
        }

        const QString c9 = g.cell(Amount, r);
        const QString c10 = g.cell(Cost, r);
        QString rate;
        if (MOJITOKAZU(c9) && MOJITOKAZU(c10)) {
            const long double amount = STR_TO_FLOAT_DEF(c9, 0);
            const long double cost = STR_TO_FLOAT_DEF(c10, 0);
            // A line counts as tax-included only when the slip is in tax-included mode and the
            // line is not marked non-taxable with "1".
            const bool taxIncludedLine = s.UTIZEI && g.cell(NonTaxable, r) != QLatin1String("1");
            // Net of tax, truncated: an amount of 1050 gives 1000.
            const QString net = QString::number(toInt64(numfmt::wholePart15(amount / kTaxIncluded)));
            if (!s.RIEKI_MODE) {
                // Cost rate: for a tax-included line with amount 1050 and cost 700, 700/1000 gives
                // 70.
                rate = taxIncludedLine ? WARIZAN(c10, net) : WARIZAN(c10, c9);
            } else if (!taxIncludedLine) {
                // Profit rate on the gross amount: with amount 1000 and cost 700, 300/1000 gives
                // 30.
                rate = WARIZAN(QString::number(toInt64(std::trunc(amount - cost))), c9);
            } else {
                rate = WARIZAN(QString::number(toInt64(numfmt::wholePart15(amount / kTaxIncluded - cost))), net);
            }
        }
        g.setCell(Rate, r, rate);

        // Amounts Money cannot parse are left out of every sum. K only gathers lines not marked
        // non-taxable.
        if (!c9.isEmpty()) {
            if (const auto m = Money::fromText(c9)) {
                G += *m;
                if (g.cell(NonTaxable, r) != QLatin1String("1")) K += *m;
            }
        }
        if (!c10.isEmpty()) {
            if (const auto m = Money::fromText(c10)) C += *m;
        }
    }

    res.SUM_GOUKEI = G;
    res.SUM_KAZEI = K;
    res.SUM_GENKA = C;

    // The yen total text stays empty when the whole part of G is 0.
    if (G.wholePart() != 0) res.TOTALKIN = QStringLiteral("\\") + amountText(G.wholePart()) + QStringLiteral(" ");

    // Tax.
    std::int64_t T;
    if (s.UTIZEI) {
        // Tax-included: the tax is drawn out of K, so K = 1050 gives T = 50 and a net total of G −
        // 50.
        T = containedTax(K);
        res.SUM_ZEI = Money::fromInt(T);
        res.SUM_ZEINUKI = G - res.SUM_ZEI;
        res.panels[2] = QStringLiteral("消費税 = ") + amountText(T);
        res.panels[3] = QStringLiteral("税抜合計 = ") + amountText(res.SUM_ZEINUKI);
    } else {
        // Tax added on top: K = 1001 gives 50 when cut, 51 when rounded up and 50 when rounded.
        T = taxOf(K, s.HASUU_MODE);
        res.SUM_ZEI = Money::fromInt(T);
        res.SUM_ZEINUKI = G;
        res.panels[2] = QStringLiteral("消費税 = ") + amountText(T);
        res.panels[3] = QStringLiteral("税込合計 = ") + amountText(G + res.SUM_ZEI);
    }
    // Non-taxable slips override both branches above with no tax at all.
    if (s.HIKAZEI) {
        res.panels[2].clear();
        res.panels[3] = QStringLiteral("合計 = ") + amountText(G);
        res.SUM_ZEI = Money();
        res.SUM_ZEINUKI = G;
    }

    // Cost total and gross profit.
    res.panels[4] = QStringLiteral("原価計 = ") + amountText(C.wholePart());
    // In tax-included mode the tax taken out here is worked out from G, every line's amount,
    // rather than from K.
    if (s.UTIZEI)
        res.panels[5] = QStringLiteral("粗利計 = ") + amountText((G - C - Money::fromInt(containedTax(G))).wholePart());
    else
        res.panels[5] = QStringLiteral("粗利計 = ") + amountText((G - C).wholePart());

    // Rate of the slip.
    if (G.isZero()) {
        res.panels[6] = QStringLiteral("率 = ");
    } else {
        // The divisor is G less the tax when tax is included, and G otherwise.
        const Money D = s.UTIZEI ? G - Money::fromInt(T) : G;
        if (!s.RIEKI_MODE) {
            // A zero cost gives 0% before the divisor is checked.
            if (C.isZero())
                res.panels[6] = QStringLiteral("原価率 = 0%");
            else if (D.isZero())
                res.panels[6] = QStringLiteral("率 = ");
            else
                res.panels[6] = QStringLiteral("原価率 = ") +
                                rateText(C.toLongDouble() / D.toLongDouble() * 100.0L) + QStringLiteral("%");
        } else {
            // A zero cost gives 100% before the divisor is checked.
            if (C.isZero()) {
                res.panels[6] = QStringLiteral("利益率 = 100%");
            } else if (D.isZero()) {
                res.panels[6] = QStringLiteral("率 = ");
            } else {
                const long double k = K.toLongDouble();
                // The tax contained in K here is taken untruncated, unlike T.
                const long double contained = s.UTIZEI ? k - k / kTaxIncluded : 0.0L;
                const long double r =
                    (G.toLongDouble() - contained - C.toLongDouble()) / D.toLongDouble() * 100.0L;
                res.panels[6] = QStringLiteral("利益率 = ") + rateText(r) + QStringLiteral("%");
            }
        }
    }
    // Overflows away from the cursor row are reported once here, after all rows.
    if (!res.overflowRows.isEmpty()) {
        if (s.onOtherRowOverflow)
            s.onOtherRowOverflow(res.overflowRows);
        else if (s.onDigitOverflow)
            s.onDigitOverflow();
        else
            dialogs::notice(QStringLiteral("桁オーバーです。"));
    }
    return res;
}

// ---- Markup conversion -------------------------------------------------------------------

MarkupRowResult markupUnitPrice(const QString& costPrice, const QString& KAKERITU, const QString& MARUME,
                                int row) {
    MarkupRowResult out;
    // An empty cost, or one made of a single space, returns the default status: no conversion and
    // no error.
    if (costPrice.isEmpty() || costPrice == QLatin1String(" ")) return out;
    // Failed is set before the checks, so every early return below reports failure.
    out.status = MarkupRowResult::Failed;
    const auto rate = Money::fromText(KAKERITU);
    if (!rate) {
        out.error = QStringLiteral("掛率が数値ではありません。");
        return out;
    }
    const auto cost = Money::fromText(costPrice);
    if (!cost) {
        out.error = QStringLiteral("%1行目の原単価が数値ではありません。").arg(row);
        return out;
    }
    const auto product = Money::multiply(*cost, *rate);
    if (!product) {
        out.error = QStringLiteral("桁オーバーです。");
        return out;
    }
    const QString P = product->toString();
    const int dot = int(P.indexOf(u'.'));
    const QString whole = dot < 0 ? P : P.left(dot);

    const QString digit = MARUME.trimmed();
    bool isNumber = false;
    const int n = digit.toInt(&isNumber);
    // With no usable rounding digit the price keeps at most two decimals, cut: "123.4567" gives
    // "123.45".
    if (digit.isEmpty() || !isNumber || n < 0) {
        // Two decimals at most, cut.
        out.unitPrice = dot < 0 ? P : P.left(dot + 3);
    } else if (n == 0) {
        out.unitPrice = whole;
    } else {
        // That many zeros at the end, unless the zeroed price falls below the cost.
        const int L = int(whole.size());
        // Zeroing the last n digits: "1234" with n = 2 gives "1200". When n reaches the length
        // only the first digit stays, so n = 5 gives "1000".
        const QString zeroed =
            n < L ? whole.left(L - n) + QString(n, u'0') : whole.left(1) + QString(std::max(L - 1, 0), u'0');
        bool costIsWhole = false;
        // Rounding digits need a whole-number cost, so text such as "1150.5" fails here.
        const qint64 costWhole = costPrice.trimmed().toLongLong(&costIsWhole);
        if (!costIsWhole) {
            out.error = QStringLiteral("%1行目の原単価に小数点以下があるため、丸め桁で変換できません。").arg(row);
            return out;
        }
        bool zeroedOk = false;
        const qint64 zeroedValue = zeroed.toLongLong(&zeroedOk);
        // The zeroed price is used only while it stays above the cost. Cost 1190 with whole 1249
        // gives 1200, but cost 1200 with whole 1260 keeps 1260.
        out.unitPrice = (!zeroedOk || costWhole >= zeroedValue) ? whole : zeroed;
    }
    out.status = MarkupRowResult::Converted;
    return out;
}

namespace {

QString markupQuestion(const MarkupContext& ctx, const QString& tail) {
    return QStringLiteral("掛率=") + ctx.KAKERITU + QStringLiteral(" 丸め桁=") + ctx.MARUME + tail;
}

}  // namespace

MarkupResult N24Click(StringGrid& g, const KeisanSettings& s, const MarkupContext& ctx) {
    MarkupResult res;
    // A hidden window returns silently; every later refusal shows a notice.
    if (!ctx.windowShown) return res;
    if (ctx.KAKERITU.trimmed().isEmpty()) {
        dialogs::notice(QStringLiteral("掛率が設定されていません。"));
        return res;
    }
    if (!ctx.cellEditorOpen) {
        dialogs::notice(QStringLiteral("グリッドにフォーカスがありません。"));
        return res;
    }
    const int r = g.Row();
    if (g.cell(slipcol::CostPrice, r).isEmpty()) {
        dialogs::notice(QStringLiteral("原単価が未入力です。"));
        return res;
    }
    if (!dialogs::ask(markupQuestion(ctx, QStringLiteral(" で現在行を変換します。")))) return res;

    // A cost of a single space passes the empty check above but converts nothing; the totals are
    // recomputed anyway.
    const MarkupRowResult one = markupUnitPrice(g.cell(slipcol::CostPrice, r), ctx.KAKERITU, ctx.MARUME, r);
    if (one.status == MarkupRowResult::Failed) {
        dialogs::notice(one.error);
        return res;
    }
    if (one.status == MarkupRowResult::Converted) {
        g.setCell(slipcol::UnitPrice, r, one.unitPrice);
        res.converted = 1;
    }
    res.totals = Keisan(g, s);
    res.recalculated = true;
    res.setEditFlag = true;
    return res;
}

MarkupResult KAKERITU_ALL(StringGrid& g, const KeisanSettings& s, const MarkupContext& ctx) {
    MarkupResult res;
    if (ctx.KAKERITU.trimmed().isEmpty()) {
        dialogs::notice(QStringLiteral("掛率が設定されていません。"));
        return res;
    }
    if (!dialogs::ask(markupQuestion(ctx, QStringLiteral(" で一括変換します。")))) return res;
    // Cell editors are closed before any cell of the grid is written.
    if (ctx.closeCellEditors) ctx.closeCellEditors();

    // Rows after the last used one have no cost price to convert.
    const int last = lastUsedRow(g);
    for (int r = 1; r <= last; ++r) {
        const MarkupRowResult one = markupUnitPrice(g.cell(slipcol::CostPrice, r), ctx.KAKERITU, ctx.MARUME, r);
        // Conversion stops at the first failing row, and rows after it are left as they were.
        if (one.status == MarkupRowResult::Failed) {
            dialogs::notice(one.error);
            // Rows already converted keep their new price; the totals must follow them.
            if (res.converted > 0) {
                res.totals = Keisan(g, s);
                res.recalculated = true;
                res.setEditFlag = true;
            }
            return res;
        }
        if (one.status == MarkupRowResult::Converted) {
            g.setCell(slipcol::UnitPrice, r, one.unitPrice);
            ++res.converted;
        }
    }
    res.totals = Keisan(g, s);
    res.recalculated = true;
    res.setEditFlag = true;
    return res;
}
