#include "Platform/UI/Layout.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Platform/UI/LayoutSolver.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewController.h"

namespace ui::layout {

namespace {

constexpr int maximumPasses = 4;  // solutions with wrapping text measured again

// Constraints found contradicting the others, by identity (held weakly: a freed one is forgotten).
std::unordered_map<const LayoutConstraint*, std::weak_ptr<const LayoutConstraint>>& brokenConstraints() {
    static std::unordered_map<const LayoutConstraint*, std::weak_ptr<const LayoutConstraint>> broken;
    return broken;
}

bool wasBroken(const LayoutConstraint& c) {
    auto& broken = brokenConstraints();
    auto found = broken.find(&c);
    if (found == broken.end()) return false;
    if (found->second.lock().get() == &c) return true;
    broken.erase(found);
    return false;
}

void rememberBroken(const LayoutConstraint& c) {
    auto& broken = brokenConstraints();
    if (broken.size() > 4096) broken.clear();
    broken[&c] = c.weak_from_this();
}

struct Member {
    View* view;
    int parent;        // index of the superview among the members; -1 for the root
    bool arranged;     // placed by its stack view
    std::optional<CGFloat> measuredHeight;  // for views whose height follows their width
};

// One linear constraint, before it goes to a solver.
struct Spec {
    Expression expression;
    Relation relation = Relation::equal;
    double priority = requiredPriority;
    const LayoutConstraint* origin = nullptr;
};

// Solvers kept across passes. A system of constraints is its structure (each constraint's variables,
// coefficients, relation and priority) and its constants (sizes, offsets, the frames of views outside the
// pass). A pass whose system has the structure of a kept one only moves constants: the kept solver takes the
// new constants and re-optimizes from its last solution, which costs what changed instead of a new build. A
// resize changes the root's size; a cell of a kind already laid out differs from its neighbours only in its
// texts' sizes. Solvers are kept by structure alone, so views of the same shape share one.
struct Structure {
    std::vector<std::pair<VariableID, double>> terms;
    std::vector<std::uint32_t> shapes;  // per constraint: its term count, relation and priority
    std::vector<double> priorities;
    friend bool operator==(const Structure&, const Structure&) = default;
};

struct KeptSolver {
    Structure structure;
    std::vector<double> constants;
    std::unique_ptr<Solver> solver;
};

Structure structureOf(const std::vector<Spec>& all, const std::vector<double>& priorities) {
    Structure structure;
    structure.shapes.reserve(all.size());
    structure.priorities = priorities;
    for (const Spec& spec : all) {
        structure.terms.insert(structure.terms.end(), spec.expression.terms.begin(), spec.expression.terms.end());
        structure.shapes.push_back(static_cast<std::uint32_t>(spec.expression.terms.size()) * 4 +
                                   static_cast<std::uint32_t>(spec.relation));
    }
    return structure;
}

std::size_t hashOf(const Structure& structure) {
    std::size_t h = 0xcbf29ce484222325ULL;
    auto mix = [&h](std::size_t value) { h = (h ^ value) * 0x100000001b3ULL; };
    for (const auto& [variable, coefficient] : structure.terms) {
        mix(variable);
        mix(std::hash<double>{}(coefficient));
    }
    for (std::uint32_t shape : structure.shapes) mix(shape);
    for (double priority : structure.priorities) mix(std::hash<double>{}(priority));
    return h;
}

bool& solverReuse() {
    static bool enabled = true;
    return enabled;
}

// The most recently used first; a few dozen shapes cover the screens of a window.
constexpr std::size_t keptSolverCount = 48;
std::list<std::pair<std::size_t, KeptSolver>>& keptSolvers() {
    static std::list<std::pair<std::size_t, KeptSolver>> kept;
    return kept;
}

bool isLengthAttribute(LayoutAttribute a) { return a == LayoutAttribute::width || a == LayoutAttribute::height; }

class Island {
public:
    Island(View& root, std::optional<CGSize> target, LayoutPriority horizontal, LayoutPriority vertical)
        : root_(root), target_(target), horizontal_(horizontal), vertical_(vertical) {
        add(&root, -1, false);
        collect(0);
    }

    // Solves, measuring wrapping text again until it settles; assigns the frames. The root's size, which only
    // a fitting changes.
    CGSize solve() {
        std::optional<std::vector<double>> values;
        for (int pass = 0; pass < maximumPasses; ++pass) {
            values = solveOnce();
            bool changed = false;
            for (std::size_t i = 0; i < members_.size(); ++i) {
                Member& member = members_[i];
                const double width = (*values)[4 * i + 2];
                auto height = member.view->heightForWidth(std::max(0.0, width));
                if (!height) continue;
                if (!member.measuredHeight || std::abs(*member.measuredHeight - *height) > 0.25) {
                    member.measuredHeight = *height;
                    changed = true;
                }
            }
            if (!changed) break;
        }
        assign(*values);
        return {(*values)[2], (*values)[3]};
    }

    const std::vector<Member>& members() const { return members_; }

    // Everything a solution depends on, and the frames it gave: the same value means the views stand as the
    // last solution left them, so solving again would change nothing.
    std::size_t signature() const {
        std::size_t h = 0xcbf29ce484222325ULL;
        auto mix = [&h](std::size_t value) { h = (h ^ value) * 0x100000001b3ULL; };
        auto mixDouble = [&mix](double value) { mix(std::hash<double>{}(value)); };
        auto mixRect = [&mixDouble](const CGRect& r) {
            mixDouble(r.origin.x);
            mixDouble(r.origin.y);
            mixDouble(r.size.width);
            mixDouble(r.size.height);
        };
        auto mixInsets = [&mixDouble](const EdgeInsets& e) {
            mixDouble(e.top);
            mixDouble(e.left);
            mixDouble(e.bottom);
            mixDouble(e.right);
        };
        mix(target_.has_value());
        if (target_) {
            mixDouble(target_->width);
            mixDouble(target_->height);
            mixDouble(horizontal_);
            mixDouble(vertical_);
        }
        for (const Member& member : members_) {
            const View* view = member.view;
            mix(reinterpret_cast<std::size_t>(view));
            mix(view->isHidden);
            mix(view->translatesAutoresizingMaskIntoConstraints);
            mixRect(view->frame);
            mixInsets(view->layoutMargins);
            mixInsets(view->safeAreaInsets());
            const CGSize intrinsic = view->intrinsicContentSize();
            mixDouble(intrinsic.width);
            mixDouble(intrinsic.height);
            if (auto height = view->heightForWidth(view->frame.size.width)) mixDouble(*height);
            mixDouble(view->huggingPriority[0]);
            mixDouble(view->huggingPriority[1]);
            mixDouble(view->compressionResistancePriority[0]);
            mixDouble(view->compressionResistancePriority[1]);
            if (auto* scroll = dynamic_cast<const ScrollView*>(view)) {
                mixDouble(scroll->contentOffset().x);
                mixDouble(scroll->contentOffset().y);
            }
            if (auto* stack = dynamic_cast<const StackView*>(view)) {
                mix(static_cast<std::size_t>(stack->axis));
                mix(static_cast<std::size_t>(stack->distribution));
                mix(static_cast<std::size_t>(stack->alignment));
                mixDouble(stack->spacing);
                for (const auto& arranged : stack->arrangedSubviews()) {
                    mix(reinterpret_cast<std::size_t>(arranged.get()));
                    if (auto custom = stack->customSpacing(arranged.get())) mixDouble(*custom);
                }
            }
            for (const auto& c : view->constraints()) {
                // A constraint by what it says, not only by its address (a freed one's may be reused).
                mix(reinterpret_cast<std::size_t>(c.get()));
                mixDouble(c->constant);
                mixDouble(c->priority);
                mixDouble(c->multiplier());
                mix(static_cast<std::size_t>(c->firstAnchor().attribute) * 8 + static_cast<std::size_t>(c->firstAnchor().guide));
                if (c->secondAnchor()) {
                    mix(reinterpret_cast<std::size_t>(c->secondAnchor()->view.get()));
                    mix(static_cast<std::size_t>(c->secondAnchor()->attribute) * 8 + static_cast<std::size_t>(c->secondAnchor()->guide));
                }
                // A view outside this pass that a constraint refers to counts with its frame.
                if (c->secondAnchor()) {
                    const View* other = c->secondAnchor()->view.get();
                    if (other && !index_.contains(other)) mixRect(CGRect{other->convert({0, 0}, &root_), other->frame.size});
                }
            }
        }
        return h;
    }

private:
    void add(View* view, int parent, bool arranged) {
        index_[view] = static_cast<int>(members_.size());
        members_.push_back({view, parent, arranged, std::nullopt});
    }

    // Every view below the root down to (and including) views that place their own subviews.
    void collect(int at) {
        View* view = members_[static_cast<std::size_t>(at)].view;
        if (view->laysOutSubviewsItself()) return;
        const auto* stack = dynamic_cast<const StackView*>(view);
        const std::size_t first = members_.size();
        for (const auto& subview : view->subviews()) {
            const bool arranged = stack && std::find(stack->arrangedSubviews().begin(), stack->arrangedSubviews().end(), subview) !=
                                               stack->arrangedSubviews().end();
            add(subview.get(), at, arranged);
        }
        const std::size_t last = members_.size();
        for (std::size_t i = first; i < last; ++i) collect(static_cast<int>(i));
    }

    VariableID var(int member, int which) const { return static_cast<VariableID>(4 * member + which); }
    Expression x(int m) const { return Expression::variable(var(m, 0)); }
    Expression y(int m) const { return Expression::variable(var(m, 1)); }
    Expression w(int m) const { return Expression::variable(var(m, 2)); }
    Expression h(int m) const { return Expression::variable(var(m, 3)); }

    // A view's rectangle in the root's coordinates, as expressions: variables for members, constants for
    // views outside this pass (their current frames).
    struct Box {
        Expression left, top, width, height;
    };
    std::optional<Box> boxOf(View* view) const {
        if (auto found = index_.find(view); found != index_.end()) {
            const int m = found->second;
            return Box{x(m), y(m), w(m), h(m)};
        }
        if (!view) return std::nullopt;
        const CGPoint origin = view->convert({0, 0}, &root_);
        return Box{origin.x, origin.y, view->frame.size.width, view->frame.size.height};
    }

    std::optional<Expression> anchorExpression(const LayoutAnchor& anchor) const {
        View* view = anchor.view.get();
        auto box = boxOf(view);
        if (!box) return std::nullopt;
        Expression left = box->left, top = box->top, width = box->width, height = box->height;
        if (anchor.guide != LayoutGuideKind::bounds) {
            EdgeInsets insets = view->safeAreaInsets();
            if (anchor.guide != LayoutGuideKind::safeArea) {
                insets.top += view->layoutMargins.top;
                insets.left += view->layoutMargins.left;
                insets.bottom += view->layoutMargins.bottom;
                insets.right += view->layoutMargins.right;
            }
            left += insets.left;
            top += insets.top;
            width -= insets.left + insets.right;
            height -= insets.top + insets.bottom;
            if (anchor.guide == LayoutGuideKind::readableContent) {
                auto [readableLeft, readableWidth] = readableGuide(view, left, width);
                left = readableLeft;
                width = readableWidth;
            }
        }
        switch (anchor.attribute) {
            case LayoutAttribute::top: return top;
            case LayoutAttribute::bottom: return top + height;
            case LayoutAttribute::leading: return left;
            case LayoutAttribute::trailing: return left + width;
            case LayoutAttribute::width: return width;
            case LayoutAttribute::height: return height;
            case LayoutAttribute::centerX: return left + width * 0.5;
            case LayoutAttribute::centerY: return top + height * 0.5;
        }
        return std::nullopt;
    }

    // The readable content guide: the margins, no wider than a comfortable line, centred.
    std::pair<Expression, Expression> readableGuide(View* view, const Expression& marginLeft, const Expression& marginWidth) const {
        auto [found, inserted] = readable_.try_emplace(view, nextExtra_);
        if (inserted) {
            nextExtra_ += 2;
            const Expression left = Expression::variable(found->second), width = Expression::variable(found->second + 1);
            extraSpecs_.push_back({width - 672, Relation::lessOrEqual});
            extraSpecs_.push_back({width - marginWidth, Relation::lessOrEqual});
            extraSpecs_.push_back({width - marginWidth, Relation::equal, 999});
            extraSpecs_.push_back({(left + width * 0.5) - (marginLeft + marginWidth * 0.5), Relation::equal});
        }
        return {Expression::variable(found->second), Expression::variable(found->second + 1)};
    }

    std::vector<Spec> specs() const {
        std::vector<Spec> result;
        extraSpecs_.clear();
        readable_.clear();
        nextExtra_ = static_cast<VariableID>(4 * members_.size());

        // The root: its own frame, or a size pulled towards the target.
        result.push_back({x(0), Relation::equal});
        result.push_back({y(0), Relation::equal});
        if (target_) {
            result.push_back({w(0) - target_->width, Relation::equal, horizontal_});
            result.push_back({h(0) - target_->height, Relation::equal, vertical_});
            result.push_back({w(0), Relation::greaterOrEqual});
            result.push_back({h(0), Relation::greaterOrEqual});
            // A view fitted to its content counts its own content too (a button, a label standing alone).
            addIntrinsic(result, 0, members_[0]);
        } else {
            result.push_back({w(0) - root_.frame.size.width, Relation::equal});
            result.push_back({h(0) - root_.frame.size.height, Relation::equal});
        }

        for (std::size_t i = 1; i < members_.size(); ++i) {
            const Member& member = members_[i];
            const int m = static_cast<int>(i);
            View* view = member.view;
            // A frame set in code stays where it is, in its superview's bounds. (A view with constraints of its
            // own follows them even where its frame was never said to follow constraints.)
            if (view->translatesAutoresizingMaskIntoConstraints && !member.arranged && view->constraints().empty()) {
                View* parent = members_[static_cast<std::size_t>(member.parent)].view;
                CGPoint shift{};
                if (auto* scroll = dynamic_cast<const ScrollView*>(parent)) shift = scroll->contentOffset();
                result.push_back({x(m) - x(member.parent) - (view->frame.origin.x - shift.x), Relation::equal});
                result.push_back({y(m) - y(member.parent) - (view->frame.origin.y - shift.y), Relation::equal});
                result.push_back({w(m) - view->frame.size.width, Relation::equal});
                result.push_back({h(m) - view->frame.size.height, Relation::equal});
                continue;
            }
            addIntrinsic(result, m, member);
        }
        for (std::size_t i = 0; i < members_.size(); ++i) {
            for (const auto& constraint : members_[i].view->constraints()) addConstraint(result, *constraint);
            if (auto* stack = dynamic_cast<const StackView*>(members_[i].view)) arrange(result, static_cast<int>(i), *stack);
        }
        result.insert(result.end(), extraSpecs_.begin(), extraSpecs_.end());
        return result;
    }

    void addConstraint(std::vector<Spec>& result, const LayoutConstraint& c) const {
        auto first = anchorExpression(c.firstAnchor());
        if (!first) return;
        Expression expression = *first;
        if (c.secondAnchor()) {
            auto second = anchorExpression(*c.secondAnchor());
            if (!second) return;
            expression -= *second * c.multiplier();
        } else if (!isLengthAttribute(c.firstAnchor().attribute)) {
            return;
        }
        expression -= CGFloat(c.constant);
        result.push_back({std::move(expression), Relation::equal, c.priority, &c});
    }

    void addIntrinsic(std::vector<Spec>& result, int m, const Member& member) const {
        View* view = member.view;
        CGSize size = view->intrinsicContentSize();
        if (member.measuredHeight) size.height = *member.measuredHeight;
        // Among views of one stack that hug or resist equally, the first stretches and the last gives way.
        const double order = member.arranged ? 0.01 * m : 0;
        auto bound = [&](const Expression& length, CGFloat value, LayoutAxis axis) {
            if (value < 0) return;
            const auto a = static_cast<int>(axis);
            result.push_back({length - value, Relation::lessOrEqual, view->huggingPriority[a] + order});
            result.push_back({length - value, Relation::greaterOrEqual, view->compressionResistancePriority[a] - order});
        };
        bound(w(m), size.width, LayoutAxis::horizontal);
        bound(h(m), size.height, LayoutAxis::vertical);
        // No size is ever negative.
        result.push_back({w(m), Relation::greaterOrEqual});
        result.push_back({h(m), Relation::greaterOrEqual});
    }

    // A stack view's arrangement: its visible arranged views one after another along its axis, spaced, and
    // across it as its alignment says.
    void arrange(std::vector<Spec>& result, int s, const StackView& stack) const {
        std::vector<int> shown;
        for (const auto& view : stack.arrangedSubviews()) {
            if (view->isHidden) continue;
            if (auto found = index_.find(view.get()); found != index_.end()) shown.push_back(found->second);
        }
        const bool horizontal = stack.axis == LayoutAxis::horizontal;
        auto lead = [&](int m) { return horizontal ? x(m) : y(m); };
        auto length = [&](int m) { return horizontal ? w(m) : h(m); };
        auto crossLead = [&](int m) { return horizontal ? y(m) : x(m); };
        auto crossLength = [&](int m) { return horizontal ? h(m) : w(m); };
        // With nothing (or little) to show, a stack is as small as it can be.
        result.push_back({length(s), Relation::equal, fittingSizeLevel - 1});
        result.push_back({crossLength(s), Relation::equal, fittingSizeLevel - 1});
        if (shown.empty()) return;

        const double required = requiredPriority;
        result.push_back({lead(shown.front()) - lead(s), Relation::equal, required});
        result.push_back({(lead(shown.back()) + length(shown.back())) - (lead(s) + length(s)), Relation::equal, required});
        for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
            const int a = shown[i], b = shown[i + 1];
            const CGFloat gap = stack.customSpacing(members_[static_cast<std::size_t>(a)].view).value_or(stack.spacing);
            const Expression between = lead(b) - (lead(a) + length(a));
            switch (stack.distribution) {
                case StackDistribution::fill:
                case StackDistribution::fillEqually:
                case StackDistribution::fillProportionally:
                    result.push_back({between - gap, Relation::equal});
                    break;
                case StackDistribution::equalSpacing: {
                    result.push_back({between - gap, Relation::greaterOrEqual});
                    if (i > 0) {
                        const int p = shown[i - 1];
                        result.push_back({between - (lead(a) - (lead(p) + length(p))), Relation::equal});
                    }
                    break;
                }
                case StackDistribution::equalCentering: {
                    result.push_back({between - gap, Relation::greaterOrEqual});
                    if (i > 0) {
                        const int p = shown[i - 1];
                        const Expression centre = lead(b) + length(b) * 0.5 - (lead(a) + length(a) * 0.5);
                        const Expression before = lead(a) + length(a) * 0.5 - (lead(p) + length(p) * 0.5);
                        result.push_back({centre - before, Relation::equal, 999});
                    }
                    break;
                }
            }
        }
        if (stack.distribution == StackDistribution::fillEqually) {
            for (std::size_t i = 1; i < shown.size(); ++i) result.push_back({length(shown[i]) - length(shown[0]), Relation::equal});
        } else if (stack.distribution == StackDistribution::fillProportionally) {
            const auto natural = [&](int m) {
                const CGSize size = members_[static_cast<std::size_t>(m)].view->intrinsicContentSize();
                return horizontal ? size.width : size.height;
            };
            for (std::size_t i = 1; i < shown.size(); ++i) {
                const CGFloat a = natural(shown[0]), b = natural(shown[i]);
                if (a > 0 && b > 0) result.push_back({length(shown[i]) * a - length(shown[0]) * b, Relation::equal, 999});
            }
        }
        // Across the axis.
        for (int m : shown) {
            const Expression start = crossLead(m) - crossLead(s);
            const Expression end = (crossLead(s) + crossLength(s)) - (crossLead(m) + crossLength(m));
            switch (stack.alignment) {
                case StackAlignment::fill:
                    result.push_back({start, Relation::equal});
                    result.push_back({end, Relation::equal});
                    break;
                case StackAlignment::leading:
                case StackAlignment::firstBaseline:
                    if (stack.alignment == StackAlignment::firstBaseline && horizontal) {
                        result.push_back({start - end, Relation::equal});
                    } else {
                        result.push_back({start, Relation::equal});
                    }
                    result.push_back({end, Relation::greaterOrEqual});
                    result.push_back({start, Relation::greaterOrEqual});
                    break;
                case StackAlignment::trailing:
                case StackAlignment::lastBaseline:
                    if (stack.alignment == StackAlignment::lastBaseline && horizontal) {
                        result.push_back({start - end, Relation::equal});
                    } else {
                        result.push_back({end, Relation::equal});
                    }
                    result.push_back({start, Relation::greaterOrEqual});
                    result.push_back({end, Relation::greaterOrEqual});
                    break;
                case StackAlignment::center:
                    result.push_back({start - end, Relation::equal});
                    result.push_back({start, Relation::greaterOrEqual});
                    break;
            }
        }
    }

    std::vector<double> solveOnce() {
        std::vector<Spec> all = specs();
        std::vector<double> priorities(all.size());
        // Constraints that contradicted the others before are broken from the start: a screen that lays out
        // again and again (each frame) pays for finding a contradiction once.
        for (std::size_t i = 0; i < all.size(); ++i) priorities[i] = all[i].origin && wasBroken(*all[i].origin) ? 999 : all[i].priority;
        const std::size_t variables = 4 * members_.size();
        if (auto values = keptSolution(all, priorities, variables)) return *values;
        for (int attempt = 0;; ++attempt) {
            auto solver = std::make_unique<Solver>();
            std::optional<std::size_t> failed;
            for (std::size_t i = 0; i < all.size(); ++i) {
                try {
                    solver->add(all[i].expression, all[i].relation, priorities[i]);
                } catch (const UnsatisfiableConstraint&) {
                    failed = i;
                    break;
                }
            }
            if (!failed || attempt > 16) {
                std::vector<double> values(variables);
                for (std::size_t v = 0; v < values.size(); ++v) values[v] = solver->value(static_cast<VariableID>(v));
                if (!failed) keep(all, priorities, std::move(solver));
                return values;
            }
            // As the toolkit does, a required constraint that contradicts the others is broken (met only as
            // well as it can be) and the conflict reported.
            priorities[*failed] = 999;
            if (all[*failed].origin) {
                rememberBroken(*all[*failed].origin);
                warnConflict(*all[*failed].origin);
            }
        }
    }

    // The solution from a kept solver of the same structure, its constants moved to this system's; nothing when
    // there is none (or it cannot take them: a required constraint would break, which a new build reports).
    std::optional<std::vector<double>> keptSolution(const std::vector<Spec>& all, const std::vector<double>& priorities,
                                                    std::size_t variables) {
        structure_.reset();
        if (!solverReuse()) return std::nullopt;
        structure_ = structureOf(all, priorities);
        hash_ = hashOf(*structure_);
        auto& kept = keptSolvers();
        auto found = std::find_if(kept.begin(), kept.end(), [this](const auto& entry) {
            return entry.first == hash_ && entry.second.structure == *structure_;
        });
        if (found == kept.end()) return std::nullopt;
        KeptSolver& entry = found->second;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].expression.constant == entry.constants[i]) continue;
            entry.solver->setConstant(i, all[i].expression.constant);
            entry.constants[i] = all[i].expression.constant;
        }
        if (!entry.solver->resolve()) {
            kept.erase(found);
            return std::nullopt;
        }
        kept.splice(kept.begin(), kept, found);
        std::vector<double> values(variables);
        for (std::size_t v = 0; v < values.size(); ++v) values[v] = entry.solver->value(static_cast<VariableID>(v));
        return values;
    }

    void keep(const std::vector<Spec>& all, const std::vector<double>& priorities, std::unique_ptr<Solver> solver) {
        if (!solverReuse()) return;
        if (!structure_ || structure_->priorities != priorities) {
            structure_ = structureOf(all, priorities);
            hash_ = hashOf(*structure_);
        }
        std::vector<double> constants(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) constants[i] = all[i].expression.constant;
        auto& kept = keptSolvers();
        kept.emplace_front(hash_, KeptSolver{std::move(*structure_), std::move(constants), std::move(solver)});
        structure_.reset();
        if (kept.size() > keptSolverCount) kept.pop_back();
    }

    void warnConflict(const LayoutConstraint& c) const {
        static const char* names[] = {"top", "bottom", "leading", "trailing", "width", "height", "centerX", "centerY"};
        auto describe = [](const LayoutAnchor& anchor) {
            View* view = anchor.view.get();
            return (view ? view->kind() : std::string("a view")) + "." + names[static_cast<int>(anchor.attribute)];
        };
        std::string text = "Unable to simultaneously satisfy constraints: breaking " + describe(c.firstAnchor());
        if (c.secondAnchor()) text += " = " + describe(*c.secondAnchor());
        logWarning(text);
    }

    void assign(const std::vector<double>& values) {
        auto snap = [](double v) { return std::round(v * 2) / 2; };
        for (std::size_t i = 1; i < members_.size(); ++i) {
            Member& member = members_[i];
            const std::size_t p = static_cast<std::size_t>(member.parent);
            CGPoint shift{};
            if (auto* scroll = dynamic_cast<const ScrollView*>(members_[p].view)) shift = scroll->contentOffset();
            const double left = values[4 * i] - values[4 * p], top = values[4 * i + 1] - values[4 * p + 1];
            const double right = left + std::max(0.0, values[4 * i + 2]), bottom = top + std::max(0.0, values[4 * i + 3]);
            member.view->frame = CGRect::make(snap(left) + shift.x, snap(top) + shift.y, snap(right) - snap(left),
                                              snap(bottom) - snap(top));
        }
        if (target_) root_.frame = CGRect{root_.frame.origin, CGSize{std::ceil(values[2] - 0.01), std::ceil(values[3] - 0.01)}};
    }

    View& root_;
    std::optional<CGSize> target_;
    LayoutPriority horizontal_, vertical_;
    std::vector<Member> members_;
    std::unordered_map<const View*, int> index_;
    mutable std::vector<Spec> extraSpecs_;
    mutable std::unordered_map<const View*, VariableID> readable_;
    mutable VariableID nextExtra_ = 0;
    std::optional<Structure> structure_;
    std::size_t hash_ = 0;
};

void finish(const Island& island) {
    const auto& members = island.members();
    // Each view below the root lays out what lies below it: the views of this pass only mark that their
    // frames are done; views that place their own subviews do so now.
    for (std::size_t i = 1; i < members.size(); ++i) members[i].view->setLaidOutByEnclosingPass(true);
    for (std::size_t i = 1; i < members.size(); ++i) {
        View* view = members[i].view;
        view->layoutIfNeeded();
        view->setLaidOutByEnclosingPass(false);
    }
}

}  // namespace

void layOutSubviews(View& root) {
    Island island(root, std::nullopt, 0, 0);
    // A view without a size yet (not placed by its container) has nothing to lay out: its subviews keep their
    // frames until it has one. Views standing as the last solution left them (nothing changed since) keep them.
    if (island.members().size() > 1 && root.frame.size.width > 0 && root.frame.size.height > 0) {
        const std::size_t before = island.signature();
        if (before != root.layoutSignature()) {
            island.solve();
            root.setLayoutSignature(island.signature());
        }
    }
    finish(island);
}

void setSolverReuse(bool enabled) {
    solverReuse() = enabled;
    if (!enabled) keptSolvers().clear();
}

CGSize fitContent(View& root, CGSize target, LayoutPriority horizontal, LayoutPriority vertical) {
    Island island(root, target, horizontal, vertical);
    const CGSize size = island.solve();
    finish(island);
    return size;
}

}  // namespace ui::layout
