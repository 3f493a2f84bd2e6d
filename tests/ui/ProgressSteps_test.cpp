/*
 * Checks that ProgressSteps shows the bar while it exists, hides it when destroyed, and fills it
 * without a repaint for each step. The inner blocks end its life early, so that the hiding can be
 * checked afterwards.
 */
#include "ProgressSteps.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

class ProgressStepsTest : public QObject {
    Q_OBJECT

private slots:
    void the_bar_moves_a_pixel_at_a_time_and_ends_full() {
        QProgressBar bar;
        bar.resize(400, 25);
        bar.hide();
        QSignalSpy moves(&bar, &QProgressBar::valueChanged);
        {
            ui::ProgressSteps progress(bar);
            QVERIFY(!bar.isHidden());
            progress.SetMaximum(3'000'000);
            // A million rounds of 1 + 2 steps add up to the maximum of 3,000,000.
            for (int i = 0; i < 1'000'000; ++i) {
                progress.Step(1);
                progress.Step(2);
            }
            QCOMPARE(bar.maximum(), 3'000'000);
            QCOMPARE(bar.value(), 3'000'000);
            // A bar 400 pixels wide has 401 distinct positions, counting empty and full. The lower
            // limit below makes sure that it still moves gradually.
            QVERIFY2(moves.count() <= 401, qPrintable(QString::number(moves.count())));
            QVERIFY(moves.count() >= 100);
        }
        QVERIFY(bar.isHidden());
    }

    // A range of 0 to 0 would show a busy animation instead of an empty bar.
    void a_job_of_no_steps_shows_an_empty_bar_and_hides_it() {
        QProgressBar bar;
        {
            ui::ProgressSteps progress(bar);
            // The range must be valid from the start, before a maximum is known.
            QVERIFY(bar.maximum() > bar.minimum());
            progress.SetMaximum(0);
            QVERIFY(!bar.isHidden());
            QVERIFY(bar.maximum() > bar.minimum());
            QCOMPARE(bar.value(), bar.minimum());
        }
        QVERIFY(bar.isHidden());
    }

    void a_maximum_beyond_the_bars_range_still_ends_full() {
        QProgressBar bar;
        ui::ProgressSteps progress(bar);
        // Five billion does not fit the bar's int range, so the value has to be scaled down and
        // still end exactly at the maximum.
        progress.SetMaximum(5'000'000'000LL);
        progress.Step(5'000'000'000LL);
        QCOMPARE(bar.value(), bar.maximum());
        QVERIFY(bar.maximum() > 0);
    }
};

QTEST_MAIN(ProgressStepsTest)
#include "ProgressSteps_test.moc"
