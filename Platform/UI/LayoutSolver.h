#pragma once
// A linear constraint solver for layout: the incremental simplex method with required and weighted (optional)
// constraints, as constraint layout needs it. Variables are numbered by the caller; a constraint is a linear
// expression over them that must be equal to, at most or at least zero. Required constraints hold exactly (one
// that cannot is refused); optional ones are met as well as their weights allow, a heavier one before a lighter
// one. Among equally good solutions the result is deterministic: it depends only on the order of the calls.
//
// A solver can be kept: the constant of a constraint added earlier may change (`setConstant`), and `resolve`
// brings the solution up to date from the last one (the dual simplex method), which costs what the change
// touches rather than a new solver's whole build. The answer is the best solution of the constraints as they
// stand now, as a new solver given them would find.
//
// Not thread-safe.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ui::layout {

using VariableID = std::uint32_t;

// c + Σ coefficient · variable
struct Expression {
    std::vector<std::pair<VariableID, double>> terms;
    double constant = 0;

    Expression() = default;
    Expression(double value) : constant(value) {}  // NOLINT(google-explicit-constructor): a constant is an expression
    static Expression variable(VariableID id, double coefficient = 1) {
        Expression e;
        e.terms.emplace_back(id, coefficient);
        return e;
    }
    Expression& operator+=(const Expression& other);
    Expression& operator-=(const Expression& other);
    Expression& operator*=(double factor);
    friend Expression operator+(Expression a, const Expression& b) { return a += b; }
    friend Expression operator-(Expression a, const Expression& b) { return a -= b; }
    friend Expression operator*(Expression a, double factor) { return a *= factor; }
    friend Expression operator*(double factor, Expression a) { return a *= factor; }
};

enum class Relation { equal, lessOrEqual, greaterOrEqual };

// Weights of optional constraints: priorities of 1 to 999 map to weights that grow by a factor of two every 50
// points, so that a constraint of a clearly higher priority wins over several of a lower one.
double weightForPriority(double priority);
constexpr double requiredPriority = 1000;

class UnsatisfiableConstraint : public std::runtime_error {
public:
    UnsatisfiableConstraint() : std::runtime_error("a required layout constraint cannot be satisfied") {}
};

class Solver {
public:
    // expression (relation) 0, at a priority (1000: required). A required constraint that contradicts the
    // required ones already added throws UnsatisfiableConstraint; the solver is then spent (build a new one
    // without it).
    // Returns the constraint's number (0, 1, ... in the order added) for `setConstant`.
    std::size_t add(const Expression& expression, Relation relation, double priority = requiredPriority);
    // Gives the constraint of that number a new constant (its expression's); `resolve` applies the changes.
    void setConstant(std::size_t constraint, double constant);
    // The best solution again after constants changed. False when the required constraints can no longer all
    // hold together: the solver is then spent (build a new one).
    bool resolve();
    // The value of a variable in the best solution of everything added so far (0 for one never mentioned).
    double value(VariableID id) const;
    std::size_t constraintCount() const { return constraints_; }

private:
    enum class Kind : std::uint8_t { external, slack, error, dummy };
    struct Symbol {
        std::uint32_t id = 0;  // 0: none
        Kind kind = Kind::external;
        explicit operator bool() const { return id != 0; }
        friend bool operator<(Symbol a, Symbol b) { return a.id < b.id; }
        friend bool operator==(Symbol a, Symbol b) { return a.id == b.id; }
    };
    // constant + Σ coefficient · symbol, its cells ordered by symbol.
    struct Row {
        double constant = 0;
        std::vector<std::pair<Symbol, double>> cells;
        double coefficientFor(Symbol symbol) const;
        void add(Symbol symbol, double coefficient);
        void add(const Row& row, double coefficient);
        void remove(Symbol symbol);
        void reverseSign();
        void solveFor(Symbol symbol);
        void solveFor(Symbol lhs, Symbol rhs);
        void substitute(Symbol symbol, const Row& row);
    };
    struct Tag {
        Symbol marker;
        Symbol other;
    };
    // What changing a constraint's constant needs: its marker, the marker's coefficient in the constraint's own
    // row, and the constant the tableau holds.
    struct Added {
        Symbol marker;
        double markerCoefficient = 1;
        double constant = 0;
    };

    Symbol make(Kind kind) { return Symbol{++lastSymbol_, kind}; }
    Symbol symbolOf(VariableID id);
    Row createRow(const Expression& expression, Relation relation, double priority, Tag& tag, double& markerCoefficient);
    static Symbol dualEnteringSymbol(const Row& row, const Row& objective);
    static Symbol chooseSubject(const Row& row, const Tag& tag);
    bool addWithArtificialVariable(const Row& row);
    void substitute(Symbol symbol, const Row& row);
    void pivot(std::map<Symbol, Row>::iterator leaving, Symbol entering);
    void optimize(Row& objective);
    static Symbol enteringSymbol(const Row& objective);
    static Symbol anyPivotableSymbol(const Row& row);

    std::uint32_t lastSymbol_ = 0;
    std::map<VariableID, Symbol> variables_;
    std::map<Symbol, Row> rows_;
    Row objective_;
    Row* artificial_ = nullptr;
    std::size_t constraints_ = 0;
    std::vector<Added> added_;
    bool spent_ = false;
};

}  // namespace ui::layout
