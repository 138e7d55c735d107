#pragma once

#include <typeindex>
#include <typeinfo>
#include <vector>

// The owner of the process-wide services (HTTP clients, token refresh, update, window manager,
// image loader, wake lock, ...). main() makes one right after the application object, so every
// service it holds is destroyed before that object, the newest first; a test makes its own
// where it needs the services. Each service's instance() is the one the current owner holds,
// made on first use, so a service that uses another in its constructor outlives it.
// Services are made and used on the thread of the application object.
class AppServices
{
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    template<typename T>
    static T &get()
    {
        AppServices &owner = current();
        if (void *held = owner.find(typeid(T)))
            return *static_cast<T *>(held);
        T *made = new T;
        owner.hold(typeid(T), made, [](void *object) { delete static_cast<T *>(object); });
        return *made;
    }

    // The held service of type T, or null when there is no owner or it has not made one:
    // for work that may run after the owner has gone.
    template<typename T>
    static T *find()
    {
        return s_current ? static_cast<T *>(s_current->find(typeid(T))) : nullptr;
    }

private:
    struct Held
    {
        std::type_index type;
        void *object;
        void (*destroy)(void *);
    };

    static AppServices &current();
    void *find(const std::type_index &type) const;
    void hold(const std::type_index &type, void *object, void (*destroy)(void *));

    static AppServices *s_current;
    std::vector<Held> m_held;
    bool m_destroying = false;
};
