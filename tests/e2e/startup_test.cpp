#include "e2e_fixture.h"

#include <filesystem>

namespace casement::e2e {

TEST_F(EndToEnd, OpensTheMainWindowOnTheDevelopmentDeploymentAndExitsWithZeroWhenClosed)
{
    m_server.page("/", reporting_page);
    Program program(CASEMENT_E2E_PROGRAM);

    auto seen = wait_report_json();
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["href"], development_origin() + "/?desktop=1");
    EXPECT_EQ(seen["innerWidth"], 1280);
    EXPECT_EQ(seen["innerHeight"], 820);
    std::printf(
        "launch to page loaded: %.0f ms\n", std::chrono::duration<double, std::milli>(m_last_report_time - program.started()).count());

    auto window = m_display.wait_window(program.pid(), startup_timeout);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "Quillet Dev");
    EXPECT_EQ(window->width, 1280);
    EXPECT_EQ(window->height, 820);
    EXPECT_EQ(window->min_width, 720);
    EXPECT_EQ(window->min_height, 480);

    // The web view keeps its profile in the per-user data folder.
    EXPECT_TRUE(std::filesystem::is_directory(program.data_home() + "/com.norvane.quillet.desktop.dev"));

    m_display.request_close(window->id);
    EXPECT_EQ(program.wait_exit(exit_timeout), 0) << program.standard_error();
}

TEST_F(EndToEnd, AContextThatCannotBeBuiltEndsWith101AndNoWindow)
{
    Program program(CASEMENT_BAD_VERSION_PROGRAM);
    EXPECT_EQ(program.wait_exit(exit_timeout), 101);
    auto report = program.standard_error();
    EXPECT_NE(report.find("thread 'casement-generated-context-build' panicked at"), std::string::npos) << report;
    EXPECT_NE(report.find("failed during creation"), std::string::npos) << report;
    EXPECT_FALSE(m_display.wait_window(program.pid(), std::chrono::milliseconds(200)));
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(EndToEnd, NoDisplayIsAStartUpFailureWith101)
{
    Program program(CASEMENT_E2E_PROGRAM, { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } });
    EXPECT_EQ(program.wait_exit(exit_timeout), 101);
    auto report = program.standard_error();
    EXPECT_NE(report.find("cannot open display"), std::string::npos) << report;
}

// The product build points at the real deployment, which this machine cannot
// reach: the web view shows its own error page and the shell carries on.
TEST_F(EndToEnd, TheProductBuildStartsAndClosesWithoutItsHost)
{
    Program program(CASEMENT_PRODUCT_PROGRAM);
    auto window = m_display.wait_window(program.pid(), startup_timeout);
    ASSERT_TRUE(window) << program.standard_error();
    EXPECT_EQ(window->title, "Quillet Dev");
    m_display.request_close(window->id);
    EXPECT_EQ(program.wait_exit(exit_timeout), 0) << program.standard_error();
}

} // namespace casement::e2e

namespace casement::e2e {

// The web-view profile (cookies, local storage, IndexedDB) lives in the data
// folder and outlives a restart: a login session is not lost.
TEST_F(EndToEnd, TheProfileOutlivesARestart)
{
    m_server.page("/", R"html(<!doctype html><html><body><script>
window.addEventListener('load', async () => {
  const stored = await new Promise((resolve) => {
    const opening = indexedDB.open('profile-test', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('notes');
    opening.onerror = () => resolve('error');
    opening.onsuccess = () => {
      const store = opening.result.transaction('notes', 'readwrite').objectStore('notes');
      const reading = store.get('first');
      reading.onsuccess = () => { const found = reading.result ?? null; store.put('kept', 'first'); resolve(found); };
    };
  });
  const seen = { cookie: document.cookie, local: localStorage.getItem('kept'), indexed: stored };
  document.cookie = 'session=abc; max-age=86400; path=/';
  localStorage.setItem('kept', 'yes');
  fetch('/report', { method: 'POST', body: JSON.stringify(seen) });
});
</script></body></html>)html");
    std::string data_home = make_scratch_folder();
    auto run_once = [&] {
        Program program(CASEMENT_E2E_PROGRAM, { { "XDG_DATA_HOME", data_home } });
        auto seen = wait_report_json();
        auto window = m_display.wait_window(program.pid(), startup_timeout);
        if (window)
            m_display.request_close(window->id);
        EXPECT_EQ(program.wait_exit(exit_timeout), 0) << program.standard_error();
        return seen;
    };
    auto first = run_once();
    EXPECT_EQ(first, (nlohmann::json { { "cookie", "" }, { "local", nullptr }, { "indexed", nullptr } }));
    auto second = run_once();
    EXPECT_EQ(second, (nlohmann::json { { "cookie", "session=abc" }, { "local", "yes" }, { "indexed", "kept" } }));
    std::filesystem::remove_all(data_home);
}

} // namespace casement::e2e
