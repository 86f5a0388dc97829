#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace q51
{

// Change broadcasting for the panel's models (controller, pattern store): a model calls
// sendChange() whenever one of its observed fields was written, views subscribe and repaint.
// Listeners run synchronously in subscription order, after the new value is in place.
// Main thread only; a Subscription may outlive its Observable (it then does nothing).
class Observable
{
public:
    using Listener = std::function<void()>;

    // Keeps one listener registered; destroying or reset()-ing it unsubscribes.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept
        {
            if (this != &other)
            {
                reset();
                list_ = std::move(other.list_);
                id_ = other.id_;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset()
        {
            if (auto list = list_.lock())
                std::erase_if(*list, [this](const Entry& e) { return e.id == id_; });
            list_.reset();
        }
        bool active() const { return !list_.expired(); }

    private:
        friend class Observable;
        struct Entry
        {
            std::uint64_t id;
            std::shared_ptr<Listener> listener;
        };
        using List = std::vector<Entry>;
        Subscription(std::weak_ptr<List> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
        std::weak_ptr<List> list_;
        std::uint64_t id_ = 0;
    };

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener)
    {
        const auto id = ++lastId_;
        listeners_->push_back({id, std::make_shared<Listener>(std::move(listener))});
        return Subscription(listeners_, id);
    }

    // Tells every listener. A listener may subscribe or unsubscribe anyone meanwhile: one removed
    // during the round is not called, one added is called from the next round on.
    void sendChange() const
    {
        const auto round = *listeners_;
        for (const auto& entry : round)
        {
            const bool stillThere = std::any_of(listeners_->begin(), listeners_->end(),
                                                [&](const auto& e) { return e.id == entry.id; });
            if (stillThere) (*entry.listener)();
        }
    }

    std::size_t listenerCount() const { return listeners_->size(); }

private:
    std::shared_ptr<Subscription::List> listeners_ = std::make_shared<Subscription::List>();
    std::uint64_t lastId_ = 0;
};

// Writes an observed field of a model, then tells the model's listeners.
template <class T> void publish(const Observable& changes, T& field, std::type_identity_t<T> value)
{
    field = std::move(value);
    changes.sendChange();
}

// As publish(), only when the value differs.
template <class T> void publishIfChanged(const Observable& changes, T& field, std::type_identity_t<T> value)
{
    if (field != value) publish(changes, field, std::move(value));
}

} // namespace q51
