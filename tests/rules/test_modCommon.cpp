#include <QtTest>
#include "modCommon.h"
class TestModCommon : public QObject { Q_OBJECT
private Q_SLOTS:
    void smoke() { QString s, k; modCommon::SplitBet(QStringLiteral("B,10"), s, k); QCOMPARE(s, QStringLiteral("B")); }
};
QTEST_GUILESS_MAIN(TestModCommon)
#include "test_modCommon.moc"
