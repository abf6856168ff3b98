#include "natural_order.h"

namespace halvorin {
namespace {

// The digit run starting at i: its end, and its value's digits without leading zeros.
qsizetype RunEnd(const QString& s, qsizetype i) {
    while (i < s.size() && s[i].isDigit()) ++i;
    return i;
}

QStringView Significant(QStringView digits) {
    qsizetype zeros = 0;
    while (zeros + 1 < digits.size() && digits[zeros] == u'0') ++zeros;
    return digits.mid(zeros);
}

// <0, 0, >0 for two digit runs compared by value: the longer number is the larger.
int CompareNumbers(QStringView a, QStringView b) {
    const QStringView x = Significant(a);
    const QStringView y = Significant(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

bool NaturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype endA = RunEnd(a, i);
            const qsizetype endB = RunEnd(b, j);
            if (const int order = CompareNumbers(QStringView(a).mid(i, endA - i),
                                                 QStringView(b).mid(j, endB - j));
                order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y) return x < y;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b; // equal but for case or leading zeros: still one order
}

} // namespace halvorin
