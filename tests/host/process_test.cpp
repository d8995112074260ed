// SPDX-License-Identifier: Apache-2.0
// zorbd as a process: how it starts, what it tells of its plug-ins, and how it stops.
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>

#include "fifo.h"
#include "json_matchers.h"
#include "support/emulator.h"
#include "system/file_descriptor.h"
#include "temporary_folder.h"
#include "zorbd_process.h"

namespace {

using host_test::ask;
using host_test::call;
using host_test::Fifo;
using host_test::get;
using host_test::HttpConnection;
using host_test::JsonEq;
using host_test::Options;
using host_test::plugin;
using host_test::post;
using host_test::start_zorbd;
using host_test::ZorbdProcess;
using test_support::ChildProcess;
using test_support::TemporaryFolder;
using testing::AllOf;
using testing::HasSubstr;

constexpr std::chrono::seconds at_once{20}; // far below the pauses that must not be waited for

/// What zorbd says when it ends by itself, with its exit code.
struct Ending
{
    std::optional<int> code;
    std::string said;
};

Ending end_of(const Options& options)
{
    ChildProcess zorbd = start_zorbd(options);
    const auto code = zorbd.wait_for_exit();
    return {code, zorbd.error_output()};
}

Options with_plugin(const std::string& file)
{
    return {"--listen", "127.0.0.1:0", "--plugin", file};
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(start, names_a_plugin_that_is_missing)
{
    const Ending ending = end_of(with_plugin("/nowhere/plugin.so"));

    EXPECT_EQ(ending.code, 1);
    EXPECT_THAT(ending.said, AllOf(HasSubstr("zorbd: cannot load plug-in /nowhere/plugin.so: "),
                                   HasSubstr("No such file or directory")));
}

TEST(start, names_a_plugin_that_is_no_library)
{
    const TemporaryFolder folder;
    const std::string file = folder.write("text.so", "just text");

    const Ending ending = end_of(with_plugin(file));

    EXPECT_EQ(ending.code, 1);
    EXPECT_THAT(ending.said, HasSubstr("zorbd: cannot load plug-in " + file + ": "));
}

TEST(start, names_a_plugin_without_a_factory)
{
    const Ending ending = end_of(with_plugin(plugin("no_factory")));

    EXPECT_EQ(ending.code, 1);
    EXPECT_EQ(ending.said, "zorbd: plug-in " + plugin("no_factory") +
                               " has no factory: it must export the C function RPCHandler()\n");
}

TEST(start, names_a_symbol_that_a_plugin_lacks)
{
    const Ending ending = end_of(with_plugin(plugin("unresolved_symbol")));

    EXPECT_EQ(ending.code, 1);
    EXPECT_THAT(ending.said,
                AllOf(HasSubstr(plugin("unresolved_symbol")), HasSubstr("defines nobody_has_this. ")));
}

TEST(start, names_an_address_that_is_taken)
{
    const ZorbdProcess first;
    const std::string address = "127.0.0.1:" + std::to_string(first.port());

    const Ending ending = end_of({"--listen", address, "--plugin", plugin("served_methods")});

    EXPECT_EQ(ending.code, 1);
    EXPECT_EQ(ending.said, "zorbd: cannot listen on " + address + ": Address already in use\n");
}

TEST(start, replaces_a_unix_socket_that_a_killed_process_left)
{
    const TemporaryFolder folder;
    const std::string path = folder.path() / "socket";
    {
        const ZorbdProcess killed({"--unix-socket", path});
    }
    ASSERT_TRUE(std::filesystem::is_socket(path));

    const ZorbdProcess next({"--unix-socket", path});

    EXPECT_EQ(ask(path, post(call("seven"))).status, 200);
}

TEST(start, leaves_a_unix_socket_that_is_in_use_and_a_file_alone)
{
    const TemporaryFolder folder;
    const std::string path = folder.path() / "socket";
    const std::string file = folder.write("file", "precious");
    const ZorbdProcess first({"--unix-socket", path});

    const Ending on_socket = end_of({"--unix-socket", path, "--plugin", plugin("served_methods")});
    const Ending on_file = end_of({"--unix-socket", file, "--plugin", plugin("served_methods")});

    EXPECT_EQ(on_socket.code, 1);
    EXPECT_EQ(on_socket.said, "zorbd: cannot listen on " + path + ": process " + std::to_string(first.pid()) +
                                  " serves on it\n");
    EXPECT_EQ(on_file.code, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(ask(path, post(call("seven"))).status, 200);
}

TEST(start, lets_one_of_several_have_a_stale_socket)
{
    const TemporaryFolder folder;
    const std::string path = folder.path() / "socket";
    {
        const ZorbdProcess killed({"--unix-socket", path});
    }
    std::vector<ChildProcess> started;
    for (int i = 0; i < 4; ++i)
        started.push_back(start_zorbd({"--unix-socket", path, "--plugin", plugin("served_methods")}));

    int refused = 0;
    int serve = 0;
    for (ChildProcess& one : started) {
        const auto line = one.wait_for_error_line("socket");
        ASSERT_TRUE(line);
        (line->find("serves on it") != std::string::npos ? refused : serve) += 1;
    }

    EXPECT_EQ(serve, 1);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(ask(path, post(call("seven"))).status, 200);
}

TEST(stop, leaves_a_socket_alone_that_has_taken_the_place_of_its_own)
{
    const TemporaryFolder folder;
    const std::string path = folder.path() / "socket";
    ZorbdProcess first({"--unix-socket", path});
    std::filesystem::rename(path, path + ".old");
    folder.write("socket", "another's");

    EXPECT_EQ(first.terminate(), 0);

    EXPECT_TRUE(std::filesystem::exists(path));
}

/// Whether a shell cannot start it by itself.
bool zorbd_needs_an_emulator()
{
    return test_support::under_emulator({ZORBD}).size() > 1;
}

TEST(start, with_too_little_memory_says_so)
{
    if (zorbd_needs_an_emulator())
        GTEST_SKIP() << "the limit would be the emulator's";
    for (const int kib : {60000, 90000, 120000, 160000, 200000}) {
        ChildProcess zorbd({"/bin/sh", "-c",
                            "ulimit -v " + std::to_string(kib) +
                                "; exec " ZORBD " --listen 127.0.0.1:0 --plugin " +
                                plugin("served_methods")});
        if (zorbd.wait_for_error_line("zorbd: ready")) {
            EXPECT_EQ(zorbd.terminate(), 0) << kib;
            continue;
        }
        const auto code = zorbd.wait_for_exit();
        EXPECT_TRUE(code == 1 || code == 127) << kib << " KiB: " << code.value_or(-1); // 127: not even loaded
        EXPECT_NE(zorbd.error_output(), "") << kib;
    }
}

TEST(start, refuses_a_token_file_that_is_no_secret)
{
    const TemporaryFolder folder;
    const std::string open_file = folder.write("open", "a-token-of-some-length");
    const std::string short_file = folder.write("short", "x");
    std::filesystem::permissions(open_file, std::filesystem::perms(0604));
    std::filesystem::permissions(short_file, std::filesystem::perms(0600));
    const auto with_token = [](const std::string& file) {
        Options options = with_plugin(plugin("served_methods"));
        options.insert(options.end(), {"--token-file", file});
        return end_of(options);
    };

    const Ending with_open = with_token(open_file);
    EXPECT_EQ(with_open.code, 1);
    EXPECT_THAT(with_open.said, HasSubstr("zorbd: token file " + open_file + " is open to everyone"));
    EXPECT_THAT(with_token(short_file).said,
                HasSubstr(short_file + ": a token must have 16 to 1024 characters"));
    EXPECT_THAT(with_token("/nowhere").said, HasSubstr("cannot read token file /nowhere: No such file"));
}

TEST(start, tells_the_service_manager_when_it_is_ready_and_when_it_stops)
{
    const TemporaryFolder folder;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder.path() / "notify").c_str(), sizeof address.sun_path - 1);
    const zorbd::FileDescriptor manager(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(bind(manager.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto next_message = [&manager] {
        char buffer[256];
        const ssize_t length = recv(manager.get(), buffer, sizeof buffer, 0);
        return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    };

    ZorbdProcess zorbd({}, {{"NOTIFY_SOCKET", address.sun_path}});
    EXPECT_EQ(next_message(),
              "READY=1\nSTATUS=Serving on http://127.0.0.1:" + std::to_string(zorbd.port()) + "/");

    EXPECT_EQ(zorbd.terminate(), 0);
    EXPECT_EQ(next_message(), "STOPPING=1");
}

TEST(plugins, that_are_not_bound_are_tried_again_until_they_are)
{
    const TemporaryFolder folder;
    const std::string service = folder.path() / "service";
    ZorbdProcess zorbd({"--plugin", plugin("late_service"), "--retry-pause", "0.01"},
                       {{"LATE_SERVICE", service}});
    ASSERT_TRUE(zorbd.wait_for_line("late_service deleted"));
    ASSERT_TRUE(zorbd.wait_for_line("late_service made"));
    EXPECT_THAT(ask(zorbd.port(), post(call("late"))).body,
                HasSubstr(R"("message":"Service not available")"));
    EXPECT_THAT(ask(zorbd.port(), post(call("seven"))).body, HasSubstr(R"("result":7)"));

    folder.write("service", "");

    ASSERT_TRUE(zorbd.wait_for_error_line("late_service.so is bound and offers 2 methods"));
    EXPECT_THAT(ask(zorbd.port(), post(call("late"))).body, HasSubstr(R"("result":99)"));
    EXPECT_THAT(ask(zorbd.port(), post(call("nobody"))).body, HasSubstr(R"("message":"Method not found")"));
    EXPECT_EQ(count(zorbd.output(), "late_service made"), count(zorbd.output(), "late_service deleted") + 1);
}

TEST(plugins, that_are_not_bound_wait_longer_each_time)
{
    Options options = with_plugin(plugin("late_service"));
    options.insert(options.end(), {"--retry-pause", "0.01", "--retry-pause-max", "0.05"});
    ChildProcess zorbd = start_zorbd(options, {{"LATE_SERVICE", "/nowhere"}});

    for (const char* pause : {"0.01 s", "0.02 s", "0.04 s", "0.05 s", "0.05 s"}) {
        const auto line = zorbd.wait_for_error_line("next attempt in");
        EXPECT_EQ(line, "zorbd: plug-in " + plugin("late_service") +
                            " is not bound: the service that it needs was not found; next attempt in " +
                            pause);
    }
}

TEST(plugins, whose_factory_throws_or_returns_nothing_are_named_and_hold_nobody_up)
{
    ZorbdProcess zorbd({"--plugin", plugin("throwing_factory"), "--plugin", plugin("null_factory")});

    EXPECT_TRUE(zorbd.says("zorbd: plug-in " + plugin("throwing_factory") +
                           " is not bound: the factory is out of order; next attempt in 1 s"));
    EXPECT_TRUE(zorbd.says("zorbd: plug-in " + plugin("null_factory") +
                           " is not bound: its factory returned no handler"));
    EXPECT_THAT(ask(zorbd.port(), post(call("seven"))).body, HasSubstr(R"("result":7)"));
    EXPECT_EQ(zorbd.terminate(), 0);
}

TEST(plugins, that_offer_the_same_method_are_named_and_the_first_on_the_command_line_serves_it)
{
    const TemporaryFolder folder;
    ZorbdProcess zorbd({"--plugin", plugin("late_service"), "--retry-pause", "0.01"},
                       {{"LATE_SERVICE", folder.path() / "service"}});
    EXPECT_THAT(ask(zorbd.port(), post(call("seven"))).body, HasSubstr(R"("result":7)"));

    folder.write("service", "");

    EXPECT_EQ(zorbd.wait_for_error_line("its method seven"),
              "zorbd: plug-in " + plugin("served_methods") +
                  ": its method seven is not served, because plug-in " + plugin("late_service") +
                  ", which was named before it, offers one of that name");
    EXPECT_THAT(ask(zorbd.port(), post(call("seven"))).body, HasSubstr(R"("result":99)"));
}

TEST(plugins, do_not_serve_names_that_are_reserved)
{
    ZorbdProcess zorbd({"--plugin", plugin("late_service")});

    EXPECT_TRUE(zorbd.says(": its method rpc.late is not served"));
    EXPECT_TRUE(zorbd.says("late_service.so is bound"));
    EXPECT_THAT(ask(zorbd.port(), post(call("rpc.late"))).body, HasSubstr(R"("message":"Method not found")"));
}

TEST(plugins, are_all_reported_by_the_health_page)
{
    const TemporaryFolder folder;
    ZorbdProcess zorbd({"--plugin", plugin("late_service"), "--retry-pause", "0.01"},
                       {{"LATE_SERVICE", folder.path() / "service"}});
    const auto report = [](const std::string& status, bool late_bound, int served) {
        return R"({"status":")" + status + R"(","plugins":[{"file":")" + plugin("late_service") +
               R"(","bound":)" + (late_bound ? R"(true,"methods":2)" : R"(false,"methods":0)") +
               R"(,"stuck":0},{"file":")" + plugin("served_methods") + R"(","bound":true,"methods":)" +
               std::to_string(served) +
               R"(,"stuck":0}],"services":[],"streams":[{"name":"stdout","dropped":0},{"name":"stderr","dropped":0}]})";
    };

    const auto waiting = ask(zorbd.port(), get("/healthz"));
    folder.write("service", "");
    ASSERT_TRUE(zorbd.wait_for_error_line("late_service.so is bound"));
    const auto healthy = ask(zorbd.port(), get("/healthz"));

    EXPECT_EQ(waiting.status, 503);
    EXPECT_THAT(waiting.body, JsonEq(report("waiting", false, 7)));
    EXPECT_EQ(healthy.status, 200);
    EXPECT_THAT(healthy.body, JsonEq(report("ok", true, 6)));
}

TEST(plugins, are_described_by_rpc_discover)
{
    const ZorbdProcess zorbd;
    const auto method = [](const std::string& name) {
        return R"({"name":")" + name + R"(","params":[],"result":{"name":"result","schema":{}}})";
    };

    const auto response = ask(zorbd.port(), post(call("rpc.discover")));

    EXPECT_THAT(
        response.body,
        JsonEq(R"({"jsonrpc":"2.0","id":1,"result":{"openrpc":"1.2.6","info":{"title":"zorbd","version":")" +
               std::string(PROGRAM_VERSION) + R"("},"servers":[{"name":"zorbd","url":"http://127.0.0.1:)" +
               std::to_string(zorbd.port()) + R"(/"}],"methods":[)" + method("seven") + ',' + method("echo") +
               ',' + method("fill") + ',' + method("refuse") + ',' + method("fail") + ',' + method("linger") +
               ',' + method("hold") + "]}}"));
}

TEST(plugins, are_asked_for_descriptions_on_the_thread_that_made_their_methods)
{
    ZorbdProcess zorbd({"--plugin", plugin("described_method")});
    ASSERT_TRUE(zorbd.says("described_method.so is bound"));

    EXPECT_THAT(ask(zorbd.port(), post(call("rpc.discover"))).body,
                HasSubstr(R"("summary":"asked for where it was made")"));
}

TEST(plugins, write_their_lines_to_standard_output_as_they_are_and_zorbd_its_own_to_standard_error)
{
    ZorbdProcess zorbd;
    const std::string port = std::to_string(zorbd.port());

    EXPECT_EQ(zorbd.terminate(), 0);

    EXPECT_EQ(zorbd.output(), "served_methods made\nserved_methods deleted\nserved_methods unloaded\n");
    std::istringstream said(zorbd.error_output());
    for (std::string line; std::getline(said, line);)
        EXPECT_EQ(line.compare(0, 7, "zorbd: "), 0) << line;
}

class StopSignal : public testing::TestWithParam<int>
{
};

TEST_P(StopSignal, stops_in_order)
{
    ZorbdProcess zorbd;

    zorbd.signal(GetParam());

    EXPECT_EQ(zorbd.wait_for_exit(), 0);
    EXPECT_THAT(zorbd.output(), HasSubstr("served_methods deleted\nserved_methods unloaded\n"));
}

INSTANTIATE_TEST_SUITE_P(stop, StopSignal, testing::Values(SIGTERM, SIGINT));

/// zorbd as a shell starts it that ignores a signal, as nohup does.
Options ignoring(const std::string& signal, const std::string& options)
{
    return {"/bin/sh", "-c",
            "trap '' " + signal + "; exec " ZORBD " --plugin " + plugin("served_methods") + ' ' + options};
}

TEST(signals, that_were_ignored_at_the_start_stay_ignored)
{
    if (zorbd_needs_an_emulator())
        GTEST_SKIP() << "a shell cannot start it";
    const TemporaryFolder folder;
    const std::string path = folder.path() / "socket";
    ChildProcess zorbd(ignoring("HUP INT", "--unix-socket " + path));
    ASSERT_TRUE(zorbd.wait_for_error_line("is bound"));

    zorbd.signal(SIGHUP);
    zorbd.signal(SIGINT);

    EXPECT_EQ(ask(path, post(call("seven"))).status, 200);
    EXPECT_EQ(zorbd.error_output().find("stopping"), std::string::npos);
    EXPECT_EQ(zorbd.terminate(), 0);
}

TEST(signals, make_it_read_the_tokens_again)
{
    const TemporaryFolder folder;
    const std::string file = folder.write("token", "the-token-of-yesterday");
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    ZorbdProcess zorbd({"--token-file", file});
    const auto status_with = [&](const std::string& token) {
        return ask(zorbd.port(), get("/healthz", "Authorization: Bearer " + token + "\r\n")).status;
    };
    ASSERT_EQ(status_with("the-token-of-yesterday"), 200);
    folder.write("token", "the-token-of-today");

    zorbd.signal(SIGHUP);
    ASSERT_TRUE(zorbd.says("the configuration has been read again"));

    EXPECT_EQ(status_with("the-token-of-yesterday"), 401);
    EXPECT_EQ(status_with("the-token-of-today"), 200);
}

TEST(signals, leave_all_as_it_was_when_what_they_make_it_read_is_wrong)
{
    const TemporaryFolder folder;
    const std::string file = folder.write("token", "the-token-of-yesterday");
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    ZorbdProcess zorbd({"--token-file", file});
    folder.write("token", "x");

    zorbd.signal(SIGHUP);
    ASSERT_TRUE(zorbd.says("what was used before stays in use"));

    EXPECT_EQ(ask(zorbd.port(), get("/healthz", "Authorization: Bearer the-token-of-yesterday\r\n")).status,
              200);
}

TEST(signals, tell_what_needs_a_restart)
{
    const TemporaryFolder folder;
    const std::string file = folder.write("zorbd.conf", "max-batch = 5\n");
    ZorbdProcess zorbd({"--config", file});
    folder.write("zorbd.conf", "max-batch = 6\n");

    zorbd.signal(SIGHUP);

    EXPECT_TRUE(zorbd.says("the new value of --max-batch needs a restart"));
}

TEST(stop, deletes_all_handlers_before_it_unloads_a_library_the_last_first)
{
    const TemporaryFolder folder;
    folder.write("service", "");
    ZorbdProcess zorbd({"--plugin", plugin("late_service")}, {{"LATE_SERVICE", folder.path() / "service"}});
    ASSERT_TRUE(zorbd.says("late_service.so is bound"));

    zorbd.signal(SIGTERM);

    EXPECT_EQ(zorbd.wait_for_exit(), 0);
    EXPECT_THAT(zorbd.output(), HasSubstr("served_methods deleted\nlate_service deleted\n"
                                          "served_methods unloaded\nlate_service unloaded\n"));
}

TEST(stop, lets_a_running_call_end_and_answers_it_before_its_plugin_goes)
{
    Fifo fifo;
    ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());
    connection.send(post(call("hold", R"({"fifo":")" + fifo.path() + R"("})")));
    ASSERT_TRUE(zorbd.wait_for_line("holding"));

    zorbd.signal(SIGTERM);
    ASSERT_TRUE(zorbd.wait_for_error_line("stopping after Terminated"));
    fifo.release();

    EXPECT_THAT(connection.receive().body, HasSubstr(R"("result":1)"));
    EXPECT_EQ(zorbd.wait_for_exit(), 0);
    EXPECT_THAT(zorbd.output(), HasSubstr("released\nserved_methods deleted\nserved_methods unloaded\n"));
}

TEST(stop, waits_for_a_call_whose_client_has_left)
{
    Fifo fifo;
    ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());
    connection.send(post(call("hold", R"({"fifo":")" + fifo.path() + R"("})")));
    ASSERT_TRUE(zorbd.wait_for_line("holding"));
    connection.reset();

    zorbd.signal(SIGTERM);
    ASSERT_TRUE(zorbd.wait_for_error_line("stopping after Terminated"));
    fifo.release();

    EXPECT_EQ(zorbd.wait_for_exit(), 0);
    EXPECT_THAT(zorbd.output(), HasSubstr("released\nserved_methods deleted\nserved_methods unloaded\n"));
}

TEST(stop, takes_no_further_calls_while_one_still_runs)
{
    Fifo fifo;
    ZorbdProcess zorbd;
    HttpConnection holding(zorbd.port());
    HttpConnection other(zorbd.port());
    other.send(post(call("seven")));
    other.receive();
    holding.send(post(call("hold", R"({"fifo":")" + fifo.path() + R"("})")));
    ASSERT_TRUE(zorbd.wait_for_line("holding"));

    zorbd.signal(SIGTERM);
    ASSERT_TRUE(zorbd.wait_for_error_line("no further calls are taken"));
    other.send(post(call("seven")));

    const auto refused = other.receive();
    EXPECT_EQ(refused.status, 503);
    EXPECT_THAT(refused.body, HasSubstr("the server stops"));
    EXPECT_THROW(HttpConnection(zorbd.port()).receive(), std::exception);
    fifo.release();
    EXPECT_EQ(zorbd.wait_for_exit(), 0);
}

TEST(stop, cuts_off_a_call_that_does_not_end)
{
    const Fifo fifo;
    ZorbdProcess zorbd({"--stop-timeout", "0.1"});
    HttpConnection connection(zorbd.port());
    connection.send(post(call("hold", R"({"fifo":")" + fifo.path() + R"("})")));
    ASSERT_TRUE(zorbd.wait_for_line("holding"));

    EXPECT_EQ(zorbd.terminate(), 3);
    EXPECT_THAT(zorbd.error_output(), HasSubstr("did not end in time"));
}

TEST(stop, does_not_wait_out_the_pause_of_an_unbound_plugin)
{
    ZorbdProcess zorbd(
        {"--plugin", plugin("late_service"), "--retry-pause", "1000", "--retry-pause-max", "1000"},
        {{"LATE_SERVICE", "/nowhere"}});
    ASSERT_TRUE(zorbd.wait_for_line("late_service deleted"));

    EXPECT_EQ(zorbd.terminate(at_once), 0);
}

TEST(stop, does_not_wait_for_a_plugin_that_looks_for_its_service)
{
    const Fifo fifo;
    ZorbdProcess zorbd({"--plugin", plugin("blocking_factory"), "--stop-timeout", "1000"},
                       {{"BLOCKING_FACTORY", fifo.path()}});
    ASSERT_TRUE(zorbd.wait_for_line("factory blocked"));

    EXPECT_EQ(zorbd.terminate(at_once), 0);
    EXPECT_THAT(zorbd.error_output(), HasSubstr("still looks for its service"));
}

TEST(stop, is_at_once_after_a_second_signal)
{
    const Fifo fifo;
    ZorbdProcess zorbd({"--stop-timeout", "1000"});
    HttpConnection connection(zorbd.port());
    connection.send(post(call("hold", R"({"fifo":")" + fifo.path() + R"("})")));
    ASSERT_TRUE(zorbd.wait_for_line("holding"));
    zorbd.signal(SIGTERM);
    ASSERT_TRUE(zorbd.wait_for_error_line("stopping after"));

    zorbd.signal(SIGINT);

    EXPECT_EQ(zorbd.wait_for_exit(at_once), 128 + SIGINT);
}

} // namespace
