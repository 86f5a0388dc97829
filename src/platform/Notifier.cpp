#include "platform/Notifier.h"

#include "platform/Folders.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace q51
{
namespace
{
constexpr std::size_t maxFileName = 255;
constexpr auto lostWatchRetry = std::chrono::seconds(1);

// The name as a file name: letters, digits, '-', '_' and '.' stay (but not a leading '.', so no
// name can be "." or ".." or hidden); everything else becomes %XX. Empty when unusable.
std::string fileNameFor(std::string_view name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || (c == '.' && i > 0);
        if (plain)
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out.size() <= maxFileName ? out : std::string();
}

// Makes `folder` if needed and accepts it only as a real folder of this user that no one else
// can write: the fallback runtime folder sits in a shared temp folder where anyone could have
// planted it first.
bool makePrivateFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno == ENOENT)
    {
        std::error_code ec;
        std::filesystem::create_directories(folder.parent_path(), ec);
        ::mkdir(folder.c_str(), 0700);
    }
    struct stat st
    {
    };
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::filesystem::path notifyFolder()
{
    const auto runtime = folders::runtime();
    const auto folder = runtime / "notify";
    return makePrivateFolder(runtime) && makePrivateFolder(folder) ? folder : std::filesystem::path();
}

constexpr std::uint32_t watchMask = IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW;
} // namespace

// The shared part: observers and watches. The notifier's thread holds it too, so that it can
// finish a callback after the last Observation went away inside that callback.
struct NotifierCore
{
    struct Observer
    {
        std::filesystem::path folder;
        std::string file;
        std::shared_ptr<std::function<void()>> callback;
    };
    struct Folder
    {
        int wd = -1; // -1 while the folder is gone (deleted under us)
        int users = 0;
    };

    std::mutex mutex;
    std::condition_variable settled; // a callback finished
    int inotifyFd = -1;
    int wakeFd = -1;
    bool stopped = false;
    std::thread::id thread; // set before the thread starts work, then only read
    std::map<std::uint64_t, Observer> observers;
    std::map<std::filesystem::path, Folder> folders; // watched folders
    std::map<int, std::filesystem::path> byWatch;    // watch descriptor -> folder
    std::uint64_t nextId = 1;
    std::uint64_t running = 0;
    std::chrono::steady_clock::time_point retryAt; // for folders that went away

    ~NotifierCore()
    {
        if (inotifyFd >= 0) ::close(inotifyFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }

    // Under the lock.
    bool startWatch(const std::filesystem::path& path, Folder& folder)
    {
        folder.wd = ::inotify_add_watch(inotifyFd, path.c_str(), watchMask);
        if (folder.wd < 0) return false;
        byWatch[folder.wd] = path;
        return true;
    }

    // Under the lock: folders deleted while watched are watched again, a while after they went,
    // once they can be made. Returns how long to wait before the next try (-1: nothing lost).
    int retryLost()
    {
        const auto now = std::chrono::steady_clock::now();
        bool anyLost = false;
        for (auto& [path, folder] : folders)
            if (folder.wd < 0)
            {
                if (now < retryAt || !(makePrivateFolder(path.parent_path()) && makePrivateFolder(path) &&
                                       startWatch(path, folder)))
                    anyLost = true;
            }
        if (!anyLost) return -1;
        if (now >= retryAt) retryAt = now + lostWatchRetry;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(retryAt - now).count());
    }

    std::uint64_t add(std::string_view name, std::function<void()> callback)
    {
        auto file = fileNameFor(name);
        auto folder = notifyFolder();
        if (file.empty() || folder.empty() || !callback) return 0;
        std::lock_guard lock(mutex);
        if (stopped) return 0;
        auto [it, isNew] = folders.try_emplace(folder);
        if (isNew && !startWatch(folder, it->second))
        {
            folders.erase(it);
            return 0;
        }
        ++it->second.users;
        const auto id = nextId++;
        observers.emplace(id, Observer{folder, std::move(file),
                                       std::make_shared<std::function<void()>>(std::move(callback))});
        return id;
    }

    void remove(std::uint64_t id)
    {
        std::shared_ptr<std::function<void()>> callback; // released after the lock
        std::unique_lock lock(mutex);
        if (auto it = observers.find(id); it != observers.end())
        {
            callback = std::move(it->second.callback);
            if (auto f = folders.find(it->second.folder); f != folders.end() && --f->second.users == 0)
            {
                if (f->second.wd >= 0)
                {
                    ::inotify_rm_watch(inotifyFd, f->second.wd);
                    byWatch.erase(f->second.wd);
                }
                folders.erase(f);
            }
            observers.erase(it);
        }
        if (std::this_thread::get_id() != thread) settled.wait(lock, [&] { return running != id; });
    }

    // Reads what inotify has and returns the observers to call, each once.
    std::vector<std::uint64_t> collect()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        std::set<std::uint64_t> due;
        std::lock_guard lock(mutex);
        for (;;)
        {
            const auto n = ::read(inotifyFd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (char* p = buffer; p < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + event->len;
                if (event->mask & IN_Q_OVERFLOW) // events were dropped: everyone may have missed one
                    for (const auto& [id, o] : observers)
                        due.insert(id);
                auto w = byWatch.find(event->wd);
                if (w == byWatch.end()) continue; // a watch already removed
                if (event->mask & IN_IGNORED)     // the folder went away
                {
                    folders[w->second].wd = -1;
                    retryAt = std::chrono::steady_clock::now() + lostWatchRetry; // let the deleting finish
                    byWatch.erase(w);
                }
                else if ((event->mask & IN_CLOSE_WRITE) && event->len > 0)
                {
                    const std::string_view file(event->name);
                    for (const auto& [id, o] : observers)
                        if (o.file == file && o.folder == w->second) due.insert(id);
                }
            }
        }
        return {due.begin(), due.end()};
    }

    void dispatch(const std::vector<std::uint64_t>& ids)
    {
        for (const auto id : ids)
        {
            std::shared_ptr<std::function<void()>> callback;
            {
                std::lock_guard lock(mutex);
                auto it = observers.find(id);
                if (stopped || it == observers.end()) continue;
                callback = it->second.callback;
                running = id;
            }
            (*callback)();
            callback.reset();
            std::lock_guard lock(mutex);
            running = 0;
            settled.notify_all();
        }
    }

    static void run(std::shared_ptr<NotifierCore> self)
    {
        {
            std::lock_guard lock(self->mutex); // waits until the thread's id is recorded
        }
        pollfd fds[2] = {{self->inotifyFd, POLLIN, 0}, {self->wakeFd, POLLIN, 0}};
        for (;;)
        {
            int timeout = -1;
            {
                std::lock_guard lock(self->mutex);
                if (self->stopped) return;
                timeout = self->retryLost();
            }
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
            if (fds[1].revents & POLLIN)
            {
                std::uint64_t count = 0;
                [[maybe_unused]] auto n = ::read(self->wakeFd, &count, sizeof count);
            }
            self->dispatch(self->collect());
        }
    }
};

// One per process while anything observes: the inotify instance (a per-user limited resource)
// and the thread that calls back.
class Notifier::Centre
{
public:
    Centre() : core(std::make_shared<NotifierCore>())
    {
        core->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        core->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (core->inotifyFd < 0 || core->wakeFd < 0) return;
        std::lock_guard lock(core->mutex);
        thread = std::thread(&NotifierCore::run, core);
        pthread_setname_np(thread.native_handle(), "q51.notifier");
        core->thread = thread.get_id();
    }

    ~Centre()
    {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(core->mutex);
            core->stopped = true;
        }
        core->wake();
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // the last Observation went inside a callback; the thread holds the core
        else
            thread.join();
    }

    bool running() const { return thread.joinable(); }

    // The process's centre, made when the first observer comes and gone after the last.
    static std::shared_ptr<Centre> shared()
    {
        static std::mutex mutex;
        static std::weak_ptr<Centre> current;
        std::lock_guard lock(mutex);
        if (auto centre = current.lock()) return centre;
        auto centre = std::make_shared<Centre>();
        if (!centre->running()) return nullptr;
        current = centre;
        return centre;
    }

    std::shared_ptr<NotifierCore> core;
    std::thread thread;
};

bool Notifier::post(std::string_view name)
{
    const auto file = fileNameFor(name);
    const auto folder = file.empty() ? std::filesystem::path() : notifyFolder();
    if (folder.empty()) return false;
    // Opening for writing and closing is the signal (IN_CLOSE_WRITE). Non-blocking, no symlinks:
    // nothing placed at the path can make this wait or write elsewhere.
    const int fd = ::open((folder / file).c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

Notifier::Observation Notifier::observe(std::string_view name, std::function<void()> callback)
{
    auto centre = Centre::shared();
    if (!centre) return {};
    const auto id = centre->core->add(name, std::move(callback));
    if (id == 0) return {};
    return Observation(std::move(centre), id);
}

Notifier::Observation::Observation(std::shared_ptr<Centre> centre, std::uint64_t id)
    : centre_(std::move(centre)), id_(id)
{
}

Notifier::Observation::Observation(Observation&& other) noexcept
    : centre_(std::move(other.centre_)), id_(std::exchange(other.id_, 0))
{
}

Notifier::Observation& Notifier::Observation::operator=(Observation&& other) noexcept
{
    if (this != &other)
    {
        cancel();
        centre_ = std::move(other.centre_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Notifier::Observation::cancel()
{
    if (id_ != 0 && centre_) centre_->core->remove(id_);
    id_ = 0;
    centre_.reset();
}
} // namespace q51
