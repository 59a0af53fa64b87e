#pragma once

// A platform backend without a display, for tests of the window and web
// view modules: windows that answer fixed queries and record the changes
// they are asked to apply.

#include "fake_native_menus.h"
#include "platform/platform.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace casement::testing {

// The index of change type `Change` in platform::WindowChange, to name a kind of change.
template<typename Change, size_t index = 0> constexpr size_t change_index()
{
    if constexpr (std::is_same_v<std::variant_alternative_t<index, platform::WindowChange>, Change>)
        return index;
    else
        return change_index<Change, index + 1>();
}

class FakeWindow final : public platform::Window {
public:
    explicit FakeWindow(std::string label)
        : m_label(std::move(label))
    {
    }

    double scale { 1 };
    std::map<platform::WindowFlag, bool> flags { { platform::WindowFlag::Resizable, true }, { platform::WindowFlag::Maximizable, true } };
    // Kinds of change this window's platform lacks (indexes of WindowChange).
    std::set<size_t> unsupported;
    std::vector<platform::WindowChange> applied;

    std::string const& label() const override { return m_label; }
    std::vector<std::string> evaluated;
    void evaluate_script(std::string const& script) override { evaluated.push_back(script); }
    std::string first_address() const override { return {}; }
    std::string title() const override { return "Quillet Dev"; }
    platform::Position inner_position() const override { return {}; }
    platform::Position outer_position() const override { return {}; }
    platform::Size inner_size() const override { return { 1280 * scale, 820 * scale }; }
    platform::Size outer_size() const override { return inner_size(); }
    double scale_factor() const override { return scale; }
    bool flag(platform::WindowFlag flag) const override
    {
        auto it = flags.find(flag);
        return it != flags.end() && it->second;
    }
    platform::Theme theme() const override { return platform::Theme::Light; }
    std::optional<platform::Monitor> current_monitor() const override { return std::nullopt; }
    platform::Position web_view_position() const override { return {}; }
    platform::Size web_view_size() const override { return inner_size(); }

    bool apply(platform::WindowChange const& change) override
    {
        if (unsupported.contains(change.index()))
            return false;
        applied.push_back(change);
        if (std::holds_alternative<platform::change::Maximize>(change))
            flags[platform::WindowFlag::Maximized] = true;
        if (std::holds_alternative<platform::change::Unmaximize>(change))
            flags[platform::WindowFlag::Maximized] = false;
        return true;
    }

    void restart_page() override { ++restarts; }
    void show_page_failure(platform::PageFailureNotice const& notice) override { failure_notices.push_back(notice.message); }
    void offer_wait_or_reload(platform::WaitOrReloadOffer const&, std::function<void(bool reload)> choice) override
    {
        wait_offer = std::move(choice);
    }
    void withdraw_wait_offer() override { wait_offer = nullptr; }
    void probe_page(std::function<void()> answered) override
    {
        if (answers_probes)
            answered();
    }

    int restarts { 0 };
    std::vector<std::string> failure_notices;
    std::function<void(bool reload)> wait_offer;
    bool answers_probes { true };

private:
    std::string m_label;
};

class FakeBackend final : public platform::Backend {
public:
    FakeBackend() { add_window("main"); }

    FakeWindow& add_window(std::string label)
    {
        m_windows.push_back(std::make_unique<FakeWindow>(label));
        menus_fake.windows.insert(std::move(label));
        return *m_windows.back();
    }
    FakeWindow& window(std::string_view label) { return static_cast<FakeWindow&>(*find_window(label)); }

    bool web_view_runtime_available() const override { return true; }
    ErrorOr<platform::Window*> create_window(WindowConfig const& config, platform::WebViewSetup const&, platform::RgbaImage const&) override
    {
        return &add_window(config.label);
    }
    ErrorOr<void> run(std::function<ErrorOr<void>()> on_ready) override { return on_ready(); }
    platform::Window* find_window(std::string_view label) override
    {
        for (auto& window : m_windows) {
            if (window->label() == label)
                return window.get();
        }
        return nullptr;
    }
    std::vector<platform::Window*> windows() override
    {
        std::vector<platform::Window*> all;
        for (auto& window : m_windows)
            all.push_back(window.get());
        return all;
    }
    std::optional<platform::Monitor> primary_monitor() override { return std::nullopt; }
    std::vector<platform::Monitor> available_monitors() override { return {}; }
    std::optional<platform::Monitor> monitor_from_point(double, double) override { return std::nullopt; }
    platform::Position cursor_position() override { return {}; }
    platform::NativeMenus& menus() override { return menus_fake; }
    // Work for the main thread runs at once, unless held for run_main_work.
    bool hold_main_work { false };
    std::vector<std::function<void()>> main_work;
    void post_to_main(std::function<void()> work) override
    {
        if (hold_main_work)
            main_work.push_back(std::move(work));
        else
            work();
    }
    void run_main_work()
    {
        auto work = std::move(main_work);
        main_work.clear();
        for (auto& task : work)
            task();
    }
    void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        timed.emplace_back(delay, std::move(work));
    }
    // Runs the work whose timers were set, in order, including work that it sets.
    void run_timers()
    {
        while (!timed.empty()) {
            auto work = std::move(timed.front().second);
            timed.erase(timed.begin());
            work();
        }
    }
    std::optional<std::string> user_data_folder() const override { return std::nullopt; }

    FakeNativeMenus menus_fake;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timed;

private:
    std::vector<std::unique_ptr<FakeWindow>> m_windows;
};

} // namespace casement::testing
