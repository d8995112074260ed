// SPDX-License-Identifier: Apache-2.0
// GET /events: the plug-ins' lines and the ends of calls, as they come.
#include <gmock/gmock.h>

#include <string>
#include <thread>

#include "event_listener.h"
#include "support/emulator.h"
#include "temporary_folder.h"
#include "zorbd_process.h"

namespace {

using host_test::ask;
using host_test::call;
using host_test::EventListener;
using host_test::get;
using host_test::HttpConnection;
using host_test::Options;
using host_test::plugin;
using host_test::post;
using host_test::StreamEvent;
using host_test::ZorbdProcess;
using test_support::TemporaryFolder;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

/// zorbd with the plug-in that talks.
class Talking : public ZorbdProcess
{
public:
    explicit Talking(Options options = {}) : ZorbdProcess(with_talking(std::move(options)))
    {
        if (!says("talking.so is bound"))
            throw std::runtime_error("the plug-in is not bound");
    }

    void say(const std::string& text) const
    {
        ask(port(), post(call("say", R"({"text":")" + text + R"("})")));
    }

    void talk(int threads, int lines) const
    {
        ask(port(), post(call("talk", R"({"threads":)" + std::to_string(threads) + R"(,"lines":)" +
                                          std::to_string(lines) + '}')));
    }

private:
    static Options with_talking(Options options)
    {
        options.insert(options.end(), {"--plugin", plugin("talking")});
        return options;
    }
};

std::string line_of(const StreamEvent& event)
{
    const std::string name = R"("line":")";
    const std::size_t begin = event.data.find(name) + name.size();
    return event.data.substr(begin, event.data.size() - begin - 2);
}

TEST(events, tell_of_a_line_with_its_time_and_its_plugin_and_of_the_call_that_wrote_it)
{
    const Talking zorbd;
    EventListener listener(zorbd.port());

    zorbd.say("good morning");
    const StreamEvent line = listener.next();
    const StreamEvent call = listener.next();

    EXPECT_EQ(line.event, "line");
    EXPECT_EQ(line.data.substr(0, 11), R"({"time":"20)");
    EXPECT_THAT(line.data, EndsWith(R"(Z","plugin":")" + plugin("talking") + R"(","line":"good morning"})"));
    EXPECT_EQ(call.event, "call");
    EXPECT_THAT(call.data,
                MatchesRegex(R"(\{"time":"[^"]+Z","method":"say","id":1,"duration_us":[0-9]+,"code":0\})"));
    EXPECT_EQ(std::stoul(call.id), std::stoul(line.id) + 1);
}

TEST(events, tell_of_calls_that_fail_and_of_notifications)
{
    const Talking zorbd;
    EventListener listener(zorbd.port());

    ask(zorbd.port(), post(call("refuse", "{}", R"("mine")")));
    ask(zorbd.port(), post(R"({"jsonrpc":"2.0","method":"seven"})"));
    ask(zorbd.port(), post(call("nobody")));
    ask(zorbd.port(), post("no JSON"));

    EXPECT_THAT(listener.next().data,
                AllOf(HasSubstr(R"("method":"refuse","id":"mine")"), HasSubstr(R"("code":-32602)")));
    EXPECT_THAT(listener.next().data,
                AllOf(HasSubstr(R"("method":"seven","id":null)"), HasSubstr(R"("code":0)")));
    EXPECT_THAT(listener.next().data,
                AllOf(HasSubstr(R"("method":"","id":1)"), HasSubstr(R"("code":-32601)")));
    EXPECT_THAT(listener.next().data,
                AllOf(HasSubstr(R"("method":"","id":null)"), HasSubstr(R"("code":-32700)")));
}

TEST(events, keep_bytes_that_are_no_text_from_breaking_the_stream)
{
    const Talking zorbd;
    EventListener listener(zorbd.port());

    zorbd.say(R"(a \"quoted\" \\ and \u001b[1m)");

    EXPECT_EQ(line_of(listener.next()), R"(a \"quoted\" \\ and \u001b[1m)");
}

TEST(events, are_a_chunked_stream_that_nobody_stores)
{
    const Talking zorbd;
    HttpConnection connection(zorbd.port());

    connection.send(get("/events"));
    const std::string head = connection.receive_until("\r\n\r\n");

    EXPECT_THAT(head, AllOf(HasSubstr("HTTP/1.1 200 OK"), HasSubstr("Content-Type: text/event-stream"),
                            HasSubstr("Transfer-Encoding: chunked"), HasSubstr("Cache-Control: no-store")));
    zorbd.say("in a chunk");
    EXPECT_THAT(connection.receive_until("\n\n\r\n"), Not(HasSubstr("in a chunk")));
    EXPECT_THAT(connection.receive_until("}\n\n"), HasSubstr("in a chunk"));
}

TEST(events, have_a_head_of_their_own)
{
    const Talking zorbd;

    const auto response =
        ask(zorbd.port(), "HEAD /events HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");

    EXPECT_EQ(response.status, 200);
    EXPECT_THAT(response.head, HasSubstr("content-type: text/event-stream"));
}

TEST(events, resume_after_the_id_that_the_client_names)
{
    const Talking zorbd;
    EventListener first(zorbd.port());
    for (const char* text : {"one", "two", "three"})
        zorbd.say(text);
    const std::string id = first.next().id;

    EventListener by_header(zorbd.port(), "", "Last-Event-ID: " + id + "\r\n");
    EventListener by_query(zorbd.port(), "?last_event_id=" + id);

    EXPECT_EQ(line_of(by_header.next("line")), "two");
    EXPECT_EQ(line_of(by_header.next("line")), "three");
    EXPECT_EQ(line_of(by_query.next("line")), "two");
}

TEST(events, that_are_not_kept_any_more_are_told_of_as_a_gap)
{
    const Talking zorbd({"--event-memory", "65536"});
    zorbd.talk(1, 2000);

    EventListener listener(zorbd.port(), "?last_event_id=1");
    const StreamEvent gap = listener.next();
    const StreamEvent next = listener.next();

    EXPECT_EQ(gap.event, "gap");
    EXPECT_EQ(gap.id, "");
    EXPECT_EQ(gap.data,
              R"({"missed":)" + std::to_string(std::stoul(next.id) - 2) + R"(,"next":)" + next.id + "}");
    EXPECT_THAT(line_of(next), HasSubstr("thread 0 says "));
}

TEST(events, of_an_earlier_run_leave_a_gap_of_unknown_size)
{
    const Talking zorbd;
    zorbd.say("of this run");

    EventListener listener(zorbd.port(), "?last_event_id=987654321");

    EXPECT_THAT(listener.next().data, HasSubstr(R"({"missed":null,"next":)"));
    EXPECT_EQ(line_of(listener.next("line")), "served_methods made");
    EXPECT_EQ(line_of(listener.next("line")), "of this run");
}

TEST(events, refuse_an_id_that_is_none)
{
    const Talking zorbd;

    for (const char* id : {"x", "-1", "1x", "99999999999999999999999"})
        EXPECT_EQ(ask(zorbd.port(), get("/events", std::string("Last-Event-ID: ") + id + "\r\n")).status, 400)
            << id;
}

TEST(events, have_the_same_doors_as_calls)
{
    const TemporaryFolder folder;
    const std::string file = folder.write("token", "a-token-of-some-length");
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    const Talking zorbd({"--token-file", file, "--max-listeners", "1"});
    const std::string token = "Authorization: Bearer a-token-of-some-length\r\n";

    EXPECT_EQ(ask(zorbd.port(), get("/events")).status, 401);
    EXPECT_EQ(ask(zorbd.port(), get("/events", token + "Origin: http://elsewhere\r\n")).status, 403);
    EXPECT_EQ(ask(zorbd.port(), post("", token, "/events")).status, 405);
    {
        const EventListener listener(zorbd.port(), "", token);
        const auto refused = ask(zorbd.port(), get("/events", token));
        EXPECT_EQ(refused.status, 503);
        EXPECT_THAT(refused.body, HasSubstr("--max-listeners"));
    }
}

TEST(events, send_a_comment_when_nothing_happens)
{
    const Talking zorbd({"--heartbeat", "0.1"});
    EventListener listener(zorbd.port());

    EXPECT_THAT(listener.connection().receive_until(":\n\n"), EndsWith(":\n\n"));
    EXPECT_THAT(listener.connection().receive_until(":\n\n"), ":\n\n");
    zorbd.say("still there");
    EXPECT_EQ(line_of(listener.next()), "still there");
}

TEST(events, cut_a_listener_off_that_does_not_read_while_another_gets_all)
{
    if (test_support::under_emulator({ZORBD}).size() > 1)
        GTEST_SKIP() << "under an emulator the quick listener is too slow, too";
    const Talking zorbd({"--heartbeat", "0.1", "--request-timeout", "1", "--event-memory", "67108864"});
    const EventListener stuck(zorbd.port());
    EventListener quick(zorbd.port());

    zorbd.talk(1, 100000);

    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(line_of(quick.next("line")), "thread 0 says " + std::to_string(i) + " of 100000");
    stuck.connection().wait_cut_unread();
}

TEST(events, end_in_order_when_the_server_stops)
{
    Talking zorbd;
    EventListener listener(zorbd.port());
    HttpConnection chunked(zorbd.port());
    chunked.send(get("/events"));
    chunked.receive_until("retry: 2000\n\n");

    EXPECT_EQ(zorbd.terminate(), 0);

    EXPECT_THAT(chunked.receive_until("0\r\n\r\n"), EndsWith("0\r\n\r\n"));
    listener.connection().wait_closed();
}

TEST(events, of_the_only_plugin_name_it_also_where_another_thread_has_written)
{
    const TemporaryFolder folder;
    const std::string socket = folder.path() / "socket";
    auto zorbd = host_test::start_zorbd({"--unix-socket", socket, "--plugin", plugin("talking")});
    ASSERT_TRUE(zorbd.wait_for_error_line("talking.so is bound"));
    EventListener listener(socket);

    ask(socket, post(call("talk", R"({"threads":1,"lines":1})")));

    EXPECT_THAT(listener.next().data, HasSubstr(R"("plugin":")" + plugin("talking")));
}

} // namespace
