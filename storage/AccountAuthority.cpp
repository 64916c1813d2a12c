/*
 * Tracks which account identity the stored data belongs to, as a state machine held in `state_`
 * with four cases: Idle, Active, AwaitingIdentity and AwaitingCloud. `adopt` and `observe` each
 * feed in an identity just read, possibly none, and differ in how they treat a missing identity.
 * `accountChanged` marks that a switch of account has been carried out. An Active state that meets
 * a different identity moves to AwaitingCloud, which keeps the old marker and the pending identity
 * until `accountChanged` makes the pending one Active, or Idle when there is none.
 */
#include "storage/AccountAuthority.h"

namespace DewlightStorage {

namespace {
// Merges the lambdas into one callable, so each `std::visit` below gives one handler per case of
// `State`.
template <class... Handlers> struct Overload : Handlers... { using Handlers::operator()...; };
// Spelled out for clang before 17, which deduces no aggregate's arguments.
template <class... Handlers> Overload(Handlers...) -> Overload<Handlers...>;
} // namespace

void AccountAuthority::adopt(const std::optional<std::string>& identity) {
    state_ = std::visit(Overload{
                            [&](const Idle&) -> State {
                                if (!identity)
                                    return Idle{};
                                return Active{*identity};
                            },
                            [&](const Active& active) -> State {
                                // In `adopt` a missing identity keeps the active marker. For
                                // example, Active{"A"} given none stays Active{"A"}, while "B"
                                // gives AwaitingCloud{"A", "B"}.
                                if (!identity || *identity == active.marker)
                                    return active;
                                return AwaitingCloud{active.marker, identity};
                            },
                            [&](const AwaitingIdentity& awaiting) -> State {
                                // AwaitingIdentity{"A"} ignores none and "A" again, and takes any
                                // other identity straight to Active, without passing through
                                // AwaitingCloud.
                                if (!identity || *identity == awaiting.marker)
                                    return awaiting;
                                return Active{*identity};
                            },
                            [](const AwaitingCloud& awaiting) -> State { return awaiting; },
                        },
                        state_);
}

void AccountAuthority::observe(const std::optional<std::string>& identity) {
    state_ = std::visit(Overload{
                            [&](const Idle&) -> State {
                                if (!identity)
                                    return Idle{};
                                return Active{*identity};
                            },
                            [&](const Active& active) -> State {
                                // Unlike `adopt`, this compares the optional itself, so
                                // Active{"A"} that observes none moves to AwaitingCloud{"A",
                                // none}.
                                if (identity == active.marker)
                                    return active;
                                return AwaitingCloud{active.marker, identity};
                            },
                            [&](const AwaitingIdentity&) -> State {
                                // From AwaitingIdentity, `observe` accepts whatever it reads, and
                                // none leads to Idle.
                                if (!identity)
                                    return Idle{};
                                return Active{*identity};
                            },
                            [&](const AwaitingCloud& awaiting) -> State {
                                // The previous marker is kept and the pending identity is replaced
                                // by the latest one read, so only the last observation counts when
                                // `accountChanged` comes.
                                return AwaitingCloud{awaiting.previous, identity};
                            },
                        },
                        state_);
}

void AccountAuthority::accountChanged() {
    state_ = std::visit(
        Overload{
            [](const Idle& idle) -> State { return idle; },
            [](const Active& active) -> State { return AwaitingIdentity{active.marker}; },
            [](const AwaitingIdentity& awaiting) -> State { return awaiting; },
            [](const AwaitingCloud& awaiting) -> State {
                // For example, AwaitingCloud{"A", "B"} becomes Active{"B"} and AwaitingCloud{"A",
                // none} becomes Idle. Active becomes AwaitingIdentity with its marker, and the
                // other two cases stay as they are.
                if (awaiting.next)
                    return Active{*awaiting.next};
                return Idle{};
            },
        },
        state_);
}

} // namespace DewlightStorage
