#include "Platform/UI/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::layout {

namespace {
constexpr double epsilon = 1.0e-8;
bool nearZero(double value) { return value < 0 ? -value < epsilon : value < epsilon; }
}  // namespace

Expression& Expression::operator+=(const Expression& other) {
    terms.insert(terms.end(), other.terms.begin(), other.terms.end());
    constant += other.constant;
    return *this;
}

Expression& Expression::operator-=(const Expression& other) {
    for (const auto& [id, coefficient] : other.terms) terms.emplace_back(id, -coefficient);
    constant -= other.constant;
    return *this;
}

Expression& Expression::operator*=(double factor) {
    for (auto& term : terms) term.second *= factor;
    constant *= factor;
    return *this;
}

double weightForPriority(double priority) {
    const double clamped = std::clamp(priority, 1.0, 999.0);
    return std::exp2(clamped / 50.0);
}

// Rows

double Solver::Row::coefficientFor(Symbol symbol) const {
    auto found = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    return found != cells.end() && found->first == symbol ? found->second : 0.0;
}

void Solver::Row::add(Symbol symbol, double coefficient) {
    auto found = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    if (found != cells.end() && found->first == symbol) {
        found->second += coefficient;
        if (nearZero(found->second)) cells.erase(found);
    } else if (!nearZero(coefficient)) {
        cells.insert(found, {symbol, coefficient});
    }
}

void Solver::Row::add(const Row& row, double coefficient) {
    constant += row.constant * coefficient;
    // Both lists are ordered: merge them.
    std::vector<std::pair<Symbol, double>> merged;
    merged.reserve(cells.size() + row.cells.size());
    auto a = cells.cbegin();
    auto b = row.cells.cbegin();
    while (a != cells.cend() || b != row.cells.cend()) {
        if (b == row.cells.cend() || (a != cells.cend() && a->first < b->first)) {
            merged.push_back(*a++);
        } else if (a == cells.cend() || b->first < a->first) {
            const double value = b->second * coefficient;
            if (!nearZero(value)) merged.emplace_back(b->first, value);
            ++b;
        } else {
            const double value = a->second + b->second * coefficient;
            if (!nearZero(value)) merged.emplace_back(a->first, value);
            ++a;
            ++b;
        }
    }
    cells = std::move(merged);
}

void Solver::Row::remove(Symbol symbol) {
    auto found = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    if (found != cells.end() && found->first == symbol) cells.erase(found);
}

void Solver::Row::reverseSign() {
    constant = -constant;
    for (auto& cell : cells) cell.second = -cell.second;
}

// Solves `0 = constant + Σ ...` for a symbol of it: afterwards the row is `symbol = constant' + Σ' ...`.
void Solver::Row::solveFor(Symbol symbol) {
    const double coefficient = -1.0 / coefficientFor(symbol);
    remove(symbol);
    constant *= coefficient;
    for (auto& cell : cells) cell.second *= coefficient;
}

// The row is `lhs = ...` holding rhs: afterwards it is `rhs = ...` holding lhs.
void Solver::Row::solveFor(Symbol lhs, Symbol rhs) {
    add(lhs, -1.0);
    solveFor(rhs);
}

void Solver::Row::substitute(Symbol symbol, const Row& row) {
    const double coefficient = coefficientFor(symbol);
    if (coefficient == 0.0) return;
    remove(symbol);
    add(row, coefficient);
}

// The solver

Solver::Symbol Solver::symbolOf(VariableID id) {
    auto found = variables_.find(id);
    if (found != variables_.end()) return found->second;
    const Symbol symbol = make(Kind::external);
    variables_.emplace(id, symbol);
    return symbol;
}

Solver::Row Solver::createRow(const Expression& expression, Relation relation, double priority, Tag& tag,
                              double& markerCoefficient) {
    Row row;
    row.constant = expression.constant;
    for (const auto& [id, coefficient] : expression.terms) {
        if (nearZero(coefficient)) continue;
        const Symbol symbol = symbolOf(id);
        if (auto basic = rows_.find(symbol); basic != rows_.end()) row.add(basic->second, coefficient);
        else row.add(symbol, coefficient);
    }
    const bool required = priority >= requiredPriority;
    const double weight = weightForPriority(priority);
    switch (relation) {
        case Relation::lessOrEqual:
        case Relation::greaterOrEqual: {
            const double coefficient = relation == Relation::lessOrEqual ? 1.0 : -1.0;
            const Symbol slack = make(Kind::slack);
            tag.marker = slack;
            markerCoefficient = coefficient;
            row.add(slack, coefficient);
            if (!required) {
                const Symbol error = make(Kind::error);
                tag.other = error;
                row.add(error, -coefficient);
                objective_.add(error, weight);
            }
            break;
        }
        case Relation::equal:
            if (!required) {
                const Symbol plus = make(Kind::error), minus = make(Kind::error);
                tag.marker = plus;
                tag.other = minus;
                markerCoefficient = -1.0;
                row.add(plus, -1.0);
                row.add(minus, 1.0);
                objective_.add(plus, weight);
                objective_.add(minus, weight);
            } else {
                const Symbol dummy = make(Kind::dummy);
                tag.marker = dummy;
                markerCoefficient = 1.0;
                row.add(dummy, 1.0);
            }
            break;
    }
    if (row.constant < 0) row.reverseSign();
    return row;
}

Solver::Symbol Solver::chooseSubject(const Row& row, const Tag& tag) {
    for (const auto& [symbol, coefficient] : row.cells) {
        if (symbol.kind == Kind::external) return symbol;
    }
    auto pivotable = [](Symbol s) { return s && (s.kind == Kind::slack || s.kind == Kind::error); };
    if (pivotable(tag.marker) && row.coefficientFor(tag.marker) < 0) return tag.marker;
    if (pivotable(tag.other) && row.coefficientFor(tag.other) < 0) return tag.other;
    return {};
}

std::size_t Solver::add(const Expression& expression, Relation relation, double priority) {
    Tag tag;
    double markerCoefficient = 1;
    Row row = createRow(expression, relation, priority, tag, markerCoefficient);
    Symbol subject = chooseSubject(row, tag);
    if (!subject && std::all_of(row.cells.begin(), row.cells.end(), [](const auto& cell) { return cell.first.kind == Kind::dummy; })) {
        if (!nearZero(row.constant)) {
            spent_ = true;
            throw UnsatisfiableConstraint();
        }
        subject = tag.marker;
    }
    if (!subject) {
        if (!addWithArtificialVariable(row)) {
            spent_ = true;
            throw UnsatisfiableConstraint();
        }
    } else {
        row.solveFor(subject);
        substitute(subject, row);
        rows_[subject] = std::move(row);
    }
    ++constraints_;
    added_.push_back({tag.marker, markerCoefficient, expression.constant});
    optimize(objective_);
    return added_.size() - 1;
}

// The constraint's row reads `expression + m·marker + ... = 0`. Its constant moving by δ is the marker moving by
// -δ/m, with everything else as it was: the marker's basic row, or every row that holds the marker, takes the
// difference. The tableau stays optimal for the objective (whose coefficients do not change) but may become
// infeasible: `resolve` restores feasibility.
void Solver::setConstant(std::size_t constraint, double constant) {
    Added& info = added_.at(constraint);
    const double delta = constant - info.constant;
    if (delta == 0.0) return;
    info.constant = constant;
    const double shift = delta / info.markerCoefficient;
    if (auto basic = rows_.find(info.marker); basic != rows_.end()) {
        basic->second.constant -= shift;
        return;
    }
    for (auto& [symbol, row] : rows_) {
        const double coefficient = row.coefficientFor(info.marker);
        if (coefficient != 0.0) row.constant += coefficient * shift;
    }
    const double coefficient = objective_.coefficientFor(info.marker);
    if (coefficient != 0.0) objective_.constant += coefficient * shift;
}

Solver::Symbol Solver::dualEnteringSymbol(const Row& row, const Row& objective) {
    Symbol entering;
    double ratio = std::numeric_limits<double>::max();
    for (const auto& [symbol, coefficient] : row.cells) {
        if (coefficient <= 0.0 || symbol.kind == Kind::dummy) continue;
        const double candidate = objective.coefficientFor(symbol) / coefficient;
        if (candidate < ratio) {
            ratio = candidate;
            entering = symbol;
        }
    }
    return entering;
}

// Swaps a basic symbol out of the basis for `entering`: its row is solved for `entering` and put in everywhere.
void Solver::pivot(std::map<Symbol, Row>::iterator leaving, Symbol entering) {
    const Symbol leavingSymbol = leaving->first;
    Row row = std::move(leaving->second);
    rows_.erase(leaving);
    row.solveFor(leavingSymbol, entering);
    substitute(entering, row);
    rows_[entering] = std::move(row);
}

// The dual simplex method: while a restricted basic symbol (a slack or an error) stands below zero, pivot it out
// for the parametric symbol that keeps the objective optimal.
bool Solver::resolve() {
    if (spent_) return false;
    const std::size_t limit = 16 * (rows_.size() + 16);
    for (std::size_t pivots = 0;; ++pivots) {
        auto leaving = rows_.end();
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            const Kind kind = it->first.kind;
            if (kind == Kind::external) continue;
            const double constant = it->second.constant;
            // A dummy stands for a required equality: it is zero or the equality cannot hold.
            if (kind == Kind::dummy) {
                if (!nearZero(constant)) return !(spent_ = true);
                continue;
            }
            if (constant < -epsilon) {
                leaving = it;
                break;
            }
        }
        if (leaving == rows_.end()) return true;
        const Symbol entering = dualEnteringSymbol(leaving->second, objective_);
        if (!entering || pivots > limit) return !(spent_ = true);
        pivot(leaving, entering);
    }
}

bool Solver::addWithArtificialVariable(const Row& row) {
    const Symbol art = make(Kind::slack);
    rows_[art] = row;
    Row artificial = row;
    artificial_ = &artificial;
    optimize(artificial);
    artificial_ = nullptr;
    const bool success = nearZero(artificial.constant);
    if (auto found = rows_.find(art); found != rows_.end()) {
        Row basic = std::move(found->second);
        rows_.erase(found);
        if (basic.cells.empty()) return success;
        const Symbol entering = anyPivotableSymbol(basic);
        if (!entering) return false;
        basic.solveFor(art, entering);
        substitute(entering, basic);
        rows_[entering] = std::move(basic);
    }
    for (auto& [symbol, other] : rows_) other.remove(art);
    objective_.remove(art);
    return success;
}

void Solver::substitute(Symbol symbol, const Row& row) {
    for (auto& [basic, other] : rows_) other.substitute(symbol, row);
    objective_.substitute(symbol, row);
    if (artificial_) artificial_->substitute(symbol, row);
}

Solver::Symbol Solver::enteringSymbol(const Row& objective) {
    for (const auto& [symbol, coefficient] : objective.cells) {
        if (symbol.kind != Kind::dummy && coefficient < 0.0) return symbol;
    }
    return {};
}

Solver::Symbol Solver::anyPivotableSymbol(const Row& row) {
    for (const auto& [symbol, coefficient] : row.cells) {
        if (symbol.kind == Kind::slack || symbol.kind == Kind::error) return symbol;
    }
    return {};
}

void Solver::optimize(Row& objective) {
    for (;;) {
        const Symbol entering = enteringSymbol(objective);
        if (!entering) return;
        // The row that limits the entering symbol most: the smallest ratio among restricted rows.
        double ratio = std::numeric_limits<double>::max();
        auto leaving = rows_.end();
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            if (it->first.kind == Kind::external) continue;
            const double coefficient = it->second.coefficientFor(entering);
            if (coefficient < 0.0) {
                const double candidate = -it->second.constant / coefficient;
                if (candidate < ratio) {
                    ratio = candidate;
                    leaving = it;
                }
            }
        }
        // An objective without a bound cannot happen with errors weighted positively; stop rather than loop.
        if (leaving == rows_.end()) return;
        pivot(leaving, entering);
    }
}

double Solver::value(VariableID id) const {
    auto variable = variables_.find(id);
    if (variable == variables_.end()) return 0;
    auto row = rows_.find(variable->second);
    return row == rows_.end() ? 0 : row->second.constant;
}

}  // namespace ui::layout
