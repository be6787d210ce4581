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

// A row of boxes in a container, as a screen lays one out: the container's width, each box's natural width
// (hugging at 250, resisting compression at 750 and a little less for each later box, so that one answer is
// best), spacing between them, and a trailing box pinned to the container's end at a low priority.
struct Row {
    std::size_t width = 0;
    std::vector<std::size_t> natural;
};

Row addRow(Solver& solver, const std::vector<double>& constants, std::size_t boxes) {
    Row row;
    const VariableID containerWidth = 0;
    auto x = [](std::size_t i) { return v(static_cast<VariableID>(1 + 2 * i)); };
    auto w = [](std::size_t i) { return v(static_cast<VariableID>(2 + 2 * i)); };
    row.width = solver.add(v(containerWidth) - constants[0], Relation::equal);
    solver.add(x(0) - 8, Relation::equal);
    for (std::size_t i = 0; i < boxes; ++i) {
        const double order = 0.01 * static_cast<double>(i);
        row.natural.push_back(solver.add(w(i) - constants[1 + i], Relation::lessOrEqual, 250 + order));
        solver.add(w(i) - constants[1 + i], Relation::greaterOrEqual, 750 - order);
        solver.add(w(i), Relation::greaterOrEqual);
        if (i + 1 < boxes) solver.add(x(i + 1) - x(i) - w(i) - 8, Relation::equal);
    }
    solver.add(x(boxes - 1) + w(boxes - 1) + 8 - v(containerWidth), Relation::lessOrEqual);
    solver.add(x(boxes - 1) + w(boxes - 1) + 8 - v(containerWidth), Relation::equal, 200);
    return row;
}

TEST(LayoutSolverTest, AKeptSolverGivenNewConstantsAnswersAsANewOneWould) {
    // Widths from wide to narrower than the boxes' natural sizes (compression giving way) and back, and natural
    // sizes changing: each answer of the kept solver equals a new solver's with the same constants.
    constexpr std::size_t boxes = 5;
    std::vector<double> constants{600, 40, 120, 60, 80, 30};
    Solver kept;
    const Row row = addRow(kept, constants, boxes);
    struct Change {
        std::size_t constant;
        double value;
    };
    const std::vector<std::vector<Change>> steps{
        {{0, 700}}, {{0, 300}}, {{0, 120}}, {{0, 50}}, {{0, 1000}},
        {{2, 300}, {0, 420}}, {{1, 0}, {3, 200}}, {{0, 360}}, {{4, 5}, {5, 400}, {0, 900}},
    };
    for (std::size_t s = 0; s < steps.size(); ++s) {
        for (const Change& change : steps[s]) {
            constants[change.constant] = change.value;
            // The expressions read `width - value`: their constant is the value's negative.
            kept.setConstant(change.constant == 0 ? row.width : row.natural[change.constant - 1], -change.value);
            // Compression resistance reads the same natural width.
            if (change.constant > 0) kept.setConstant(row.natural[change.constant - 1] + 1, -change.value);
        }
        ASSERT_TRUE(kept.resolve()) << "step " << s;
        Solver fresh;
        addRow(fresh, constants, boxes);
        for (VariableID id = 0; id <= 2 * boxes; ++id)
            EXPECT_NEAR(kept.value(id), fresh.value(id), 1e-6) << "step " << s << ", variable " << id;
    }
}

TEST(LayoutSolverTest, AKeptSolverSaysWhenARequiredConstraintCanNoLongerHold) {
    // 10 <= x <= 20 with x wanting 50 weakly; then the upper bound moves below the lower one.
    Solver solver;
    solver.add(v(0) - 10, Relation::greaterOrEqual);
    const std::size_t upper = solver.add(v(0) - 20, Relation::lessOrEqual);
    const std::size_t wish = solver.add(v(0) - 50, Relation::equal, 250);
    EXPECT_DOUBLE_EQ(solver.value(0), 20);
    solver.setConstant(upper, -15);
    ASSERT_TRUE(solver.resolve());
    EXPECT_DOUBLE_EQ(solver.value(0), 15);
    solver.setConstant(wish, -12);
    ASSERT_TRUE(solver.resolve());
    EXPECT_DOUBLE_EQ(solver.value(0), 12);
    solver.setConstant(upper, -5);
    EXPECT_FALSE(solver.resolve());
    EXPECT_FALSE(solver.resolve());

    // A required equality moved: the kept solver follows it.
    Solver equalities;
    const std::size_t at = equalities.add(v(0) - 10, Relation::equal);
    equalities.add(v(1) - v(0) - 5, Relation::equal);
    equalities.setConstant(at, -40);
    ASSERT_TRUE(equalities.resolve());
    EXPECT_DOUBLE_EQ(equalities.value(0), 40);
    EXPECT_DOUBLE_EQ(equalities.value(1), 45);
}

}  // namespace
}  // namespace ui::layout
