#include "Platform/UI/LayoutSolver.h"

#include <gtest/gtest.h>

namespace ui::layout {
namespace {

Expression v(VariableID id) { return Expression::variable(id); }

TEST(LayoutSolverTest, RequiredEqualitiesAndInequalitiesHold) {
    Solver solver;
    // x0 = 10; x1 = x0 + 20; x2 >= x1 + 5; x2 <= 100; x2 wants 0 weakly.
    solver.add(v(0) - 10, Relation::equal);
    solver.add(v(1) - v(0) - 20, Relation::equal);
    solver.add(v(2) - v(1) - 5, Relation::greaterOrEqual);
    solver.add(v(2) - 100, Relation::lessOrEqual);
    solver.add(v(2), Relation::equal, 1);
    EXPECT_DOUBLE_EQ(solver.value(0), 10);
    EXPECT_DOUBLE_EQ(solver.value(1), 30);
    EXPECT_DOUBLE_EQ(solver.value(2), 35);
    EXPECT_DOUBLE_EQ(solver.value(99), 0);
}

TEST(LayoutSolverTest, AHigherPriorityWinsOverALowerOne) {
    Solver solver;
    solver.add(v(0) - 50, Relation::equal, 250);
    solver.add(v(0) - 80, Relation::equal, 750);
    EXPECT_DOUBLE_EQ(solver.value(0), 80);

    // Hugging (<= 30 at 250) gives way to compression resistance (>= 40 at 750).
    Solver other;
    other.add(v(0) - 30, Relation::lessOrEqual, 250);
    other.add(v(0) - 40, Relation::greaterOrEqual, 750);
    EXPECT_DOUBLE_EQ(other.value(0), 40);
}

TEST(LayoutSolverTest, AChainTakesWhatIsLeftWhereNothingElseCares) {
    // A column of three: top pane (no size of its own), a 1-point line, a bar of 44 whose bottom wants the
    // bottom of a 600-point box at a low priority: the top pane takes the rest.
    enum : VariableID { paneTop, paneHeight, lineTop, lineHeight, barTop, barHeight };
    Solver solver;
    solver.add(v(paneTop), Relation::equal);
    solver.add(v(lineTop) - v(paneTop) - v(paneHeight), Relation::equal);
    solver.add(v(lineHeight) - 1, Relation::equal);
    solver.add(v(barTop) - v(lineTop) - v(lineHeight), Relation::equal);
    solver.add(v(barHeight) - 44, Relation::lessOrEqual, 250);
    solver.add(v(barHeight) - 44, Relation::greaterOrEqual, 750);
    solver.add(v(barTop) + v(barHeight) - 600, Relation::equal, 250);
    EXPECT_DOUBLE_EQ(solver.value(barHeight), 44);
    EXPECT_DOUBLE_EQ(solver.value(paneHeight), 555);
    EXPECT_DOUBLE_EQ(solver.value(barTop), 556);
}

TEST(LayoutSolverTest, ContradictingRequiredConstraintsAreRefused) {
    Solver solver;
    solver.add(v(0) - 10, Relation::equal);
    EXPECT_THROW(solver.add(v(0) - 20, Relation::equal), UnsatisfiableConstraint);

    Solver inequalities;
    inequalities.add(v(0) - 10, Relation::greaterOrEqual);
    EXPECT_THROW(inequalities.add(v(0) - 5, Relation::lessOrEqual), UnsatisfiableConstraint);
}

TEST(LayoutSolverTest, EqualPrioritiesSettleTheSameWayEveryTime) {
    // Two views in a 100-point row both hug at the same priority: whichever stretches, it is always the same.
    auto solve = [] {
        Solver solver;
        solver.add(v(0) + v(1) - 100, Relation::equal);
        solver.add(v(0) - 20, Relation::lessOrEqual, 250);
        solver.add(v(1) - 30, Relation::lessOrEqual, 250);
        solver.add(v(0) - 20, Relation::greaterOrEqual, 750);
        solver.add(v(1) - 30, Relation::greaterOrEqual, 750);
        return std::pair{solver.value(0), solver.value(1)};
    };
    const auto first = solve();
    EXPECT_DOUBLE_EQ(first.first + first.second, 100);
    EXPECT_EQ(solve(), first);
}

}  // namespace
}  // namespace ui::layout
