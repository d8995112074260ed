// SPDX-License-Identifier: Apache-2.0
// What a client sees of a running zorbd: who is let in, and in which form.
#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "json_matchers.h"
#include "temporary_folder.h"
#include "zorbd_process.h"

namespace {

using host_test::ask;
using host_test::call;
using host_test::get;
using host_test::HttpConnection;
using host_test::HttpResponse;
using host_test::JsonEq;
using host_test::post;
using host_test::ZorbdProcess;
using testing::HasSubstr;
using namespace std::chrono_literals;

constexpr const char* json_type = "Content-Type: application/json\r\n";

TEST(http, answers_a_call_as_json)
{
    const ZorbdProcess zorbd;

    const HttpResponse response = ask(zorbd.port(), post(call("echo", R"({"a":"b"})", R"("x")")));

    EXPECT_EQ(response.status, 200);
    EXPECT_THAT(response.head, HasSubstr("\r\ncontent-type: application/json\r\n"));
    EXPECT_THAT(response.body, JsonEq(R"({"jsonrpc":"2.0","result":{"a":"b"},"id":"x"})"));
}

TEST(http, answers_a_notification_without_content)
{
    const ZorbdProcess zorbd;

    const HttpResponse response = ask(zorbd.port(), post(R"({"jsonrpc":"2.0","method":"seven"})"));

    EXPECT_EQ(response.status, 204);
    EXPECT_EQ(response.body, "");
}

TEST(http, tells_errors_of_json_rpc_with_status_200)
{
    const ZorbdProcess zorbd;

    EXPECT_EQ(ask(zorbd.port(), post("no JSON")).status, 200);
    EXPECT_EQ(ask(zorbd.port(), post("")).status, 200);
    EXPECT_THAT(ask(zorbd.port(), post(call("refuse"))).body, HasSubstr("refuse: no such thing"));
}

TEST(http, tells_the_error_that_a_method_of_a_plugin_gives_itself)
{
    const ZorbdProcess zorbd;

    EXPECT_THAT(
        ask(zorbd.port(), post(call("fail", R"({"code":404,"message":"No such room","data":["kitchen"]})")))
            .body,
        JsonEq(
            R"({"jsonrpc":"2.0","error":{"code":404,"message":"No such room","data":["kitchen"]},"id":1})"));
}

TEST(http, serves_one_request_after_another_on_a_connection)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());

    for (int i = 0; i < 100; ++i) {
        connection.send(post(call("seven", "{}", std::to_string(i))));
        ASSERT_THAT(connection.receive().body,
                    JsonEq(R"({"jsonrpc":"2.0","result":7,"id":)" + std::to_string(i) + '}'));
    }
}

TEST(http, keeps_the_connection_after_a_notification_an_error_and_a_health_report)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());

    for (const std::string& request :
         {post(R"({"jsonrpc":"2.0","method":"seven"})"), post("no JSON"), get("/healthz")}) {
        connection.send(request);
        connection.receive();
    }
    connection.send(post(call("seven")));

    EXPECT_EQ(connection.receive().status, 200);
}

TEST(http, answers_requests_that_are_sent_without_waiting_in_their_order)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());

    connection.send(post(call("seven", "{}", "1")) + post(call("seven", "{}", "2")));

    EXPECT_THAT(connection.receive().body, HasSubstr(R"("id":1)"));
    EXPECT_THAT(connection.receive().body, HasSubstr(R"("id":2)"));
}

TEST(http, takes_a_request_byte_by_byte_and_in_chunks)
{
    const ZorbdProcess zorbd;
    HttpConnection connection(zorbd.port());

    for (const char byte : post(call("seven")))
        connection.send(std::string(1, byte));
    EXPECT_EQ(connection.receive().status, 200);

    connection.send(std::string("POST / HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n") +
                    json_type + "\r\n" +
                    "10\r\n{\"jsonrpc\":\"2.0\"\r\n1b\r\n,\"method\":\"seven\",\"id\":123}\r\n0\r\n\r\n");
    EXPECT_THAT(connection.receive().body, JsonEq(R"({"jsonrpc":"2.0","result":7,"id":123})"));
}

void call_with_id(HttpConnection& connection, const std::string& id)
{
    connection.send(post(call("echo", R"({"mine":)" + id + '}', id)));
    EXPECT_THAT(connection.receive().body,
                JsonEq(R"({"jsonrpc":"2.0","result":{"mine":)" + id + R"(},"id":)" + id + '}'));
}

TEST(http, answers_many_clients_at_once_each_with_its_own_id)
{
    const ZorbdProcess zorbd;
    std::vector<std::thread> clients;
    clients.reserve(16);

    for (int client = 0; client < 16; ++client)
        clients.emplace_back([client, port = zorbd.port()] {
            HttpConnection connection(port);
            for (int i = 0; i < 50; ++i)
                call_with_id(connection, std::to_string(1000 * client + i));
        });

    for (std::thread& client : clients)
        client.join();
}

TEST(http, tells_a_client_that_uses_another_method_or_path)
{
    const ZorbdProcess zorbd({"--no-console"});

    const HttpResponse gotten = ask(zorbd.port(), get("/"));

    EXPECT_EQ(gotten.status, 405);
    EXPECT_THAT(gotten.head, HasSubstr("\r\nallow: post\r\n"));
    EXPECT_EQ(ask(zorbd.port(), get("/elsewhere")).status, 404);
    const HttpResponse posted = ask(zorbd.port(), post("{}", json_type, "/healthz"));
    EXPECT_EQ(posted.status, 405);
    EXPECT_THAT(posted.head, HasSubstr("\r\nallow: get, head\r\n"));
}

TEST(http, refuses_a_body_that_is_not_declared_as_json)
{
    const ZorbdProcess zorbd;

    EXPECT_EQ(ask(zorbd.port(), post(call("seven"), "")).status, 415);
    EXPECT_EQ(ask(zorbd.port(), post(call("seven"), "Content-Type: text/plain\r\n")).status, 415);
    EXPECT_EQ(ask(zorbd.port(), post(call("seven"), "Content-Type: application/jsonx\r\n")).status, 415);
    EXPECT_EQ(
        ask(zorbd.port(), post(call("seven"), "content-type: Application/JSON ; charset=utf-8\r\n")).status,
        200);
}

TEST(http, refuses_what_a_page_of_another_origin_sends)
{
    const ZorbdProcess zorbd;
    const auto status_with = [&zorbd](const std::string& origin) {
        return ask(zorbd.port(), post(call("seven"), json_type + ("Origin: " + origin + "\r\n"))).status;
    };
    const std::string port = std::to_string(zorbd.port());

    EXPECT_EQ(status_with("http://evil.example"), 403);
    EXPECT_EQ(status_with("null"), 403);
    EXPECT_EQ(status_with("http://127.0.0.1"), 403);
    EXPECT_EQ(status_with("https://127.0.0.1:" + port), 403);
    EXPECT_EQ(status_with("http://127.0.0.1:" + port), 200);
    EXPECT_EQ(status_with("http://localhost:" + port), 200);
    EXPECT_EQ(ask(zorbd.port(), get("/healthz", "Origin: http://evil.example\r\n")).status, 403);
}

TEST(http, asks_for_the_token_on_every_request_over_tcp)
{
    const test_support::TemporaryFolder folder;
    const std::string token = "a-token-of-some-length";
    const auto file = folder.write("token", token + '\n');
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const ZorbdProcess zorbd({"--token-file", file});
    const auto response_with = [&zorbd](const std::string& authorization) {
        return ask(zorbd.port(), post(call("seven"), json_type + authorization));
    };

    EXPECT_EQ(response_with("Authorization: Bearer " + token + "\r\n").status, 200);
    EXPECT_EQ(response_with("").status, 401);
    EXPECT_EQ(response_with("Authorization: Bearer a-token-of-some-lengtH\r\n").status, 401);
    EXPECT_EQ(response_with("Authorization: Bearer " + token + "x\r\n").status, 401);
    EXPECT_EQ(response_with("Authorization: Basic " + token + "\r\n").status, 401);
    EXPECT_THAT(response_with("").head, HasSubstr("\r\nwww-authenticate: bearer\r\n"));
    EXPECT_EQ(ask(zorbd.port(), get("/healthz")).status, 401);
}

TEST(http, serves_on_a_unix_socket_to_whom_its_mode_lets_in)
{
    const test_support::TemporaryFolder folder;
    const std::string path = folder.path() / "zorbd.socket";
    const auto file = folder.write("token", "a-token-of-some-length");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    ZorbdProcess zorbd(
        {"--unix-socket", path, "--unix-mode", "0600", "--unix-group", "root", "--token-file", file});

    EXPECT_EQ(ask(path, post(call("seven"))).status, 200);
    EXPECT_EQ(ask(path, post(call("seven"), std::string(json_type) + "Origin: http://localhost\r\n")).status,
              403);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_EQ(zorbd.terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(http, survives_bytes_that_are_no_http)
{
    const ZorbdProcess zorbd;

    for (const std::string& bytes :
         {std::string("\0\1\2\3\r\n\r\n", 8), std::string("GET\r\n\r\n"),
          std::string("POST / HTTP/9.9\r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: -5\r\nContent-Type: "
                      "application/json\r\n\r\n"),
          std::string("POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 99999999999999999999\r\n\r\n"),
          "POST /" + std::string(100000, 'a') + " HTTP/1.1\r\n\r\n",
          "POST / HTTP/1.1\r\n" + std::string(100000, 'h') + ": x\r\n\r\n"}) {
        HttpConnection connection(zorbd.port());
        try {
            connection.send(bytes);
        } catch (
            const std::exception&) { // NOLINT(bugprone-empty-catch): it may be cut off while it still sends
        }
    }

    EXPECT_EQ(ask(zorbd.port(), post(call("seven"))).status, 200);
}

TEST(http, survives_clients_that_leave_at_any_point)
{
    const ZorbdProcess zorbd;
    const std::string request = post(call("seven"));

    for (std::size_t length = 0; length <= request.size(); length += 3)
        HttpConnection(zorbd.port()).send(request.substr(0, length));

    EXPECT_EQ(ask(zorbd.port(), post(call("seven"))).status, 200);
}

TEST(http, survives_clients_that_break_off_while_their_slow_call_begins)
{
    ZorbdProcess zorbd;
    const std::string slow = post(call("linger", R"({"ms":20})"));

    for (std::chrono::microseconds patience{0}; patience < 2ms; patience += 100us) {
        ask(zorbd.port(), post(call("seven"))); // a quick call, so that the next one begins on an I/O thread
        HttpConnection client(zorbd.port());
        client.send(slow);
        const auto begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < patience)
            std::this_thread::yield();
        client.reset();
    }

    EXPECT_EQ(ask(zorbd.port(), post(call("seven"))).status, 200);
    zorbd.signal(SIGTERM);
    EXPECT_EQ(zorbd.wait_for_exit(), 0);
}

} // namespace
