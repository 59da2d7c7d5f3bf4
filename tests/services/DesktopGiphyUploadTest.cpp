// Giphy upload on the desktop against a real HTTP server on 127.0.0.1 started by the test: the
// multipart POST and its link, a server error, a refused connection, and a key that never
// leaves the request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/log/Log.h"
#include "engine/scene/World.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline::services;

namespace {

// Answers one request on a loopback port with a fixed status and body, and keeps what it got.
class OneShotHttpServer {
  public:
    // Binds to port 0 so that the system picks a free port, then reads the number back with
    // getsockname. The socket listens before the thread starts, so a client may connect as soon as
    // the constructor returns: the connection waits in the queue until accept takes it.
    OneShotHttpServer(int status, std::string body) : status_(status), body_(std::move(body)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    // On Linux, shutting the socket down wakes a thread still waiting in accept, as when no client
    // ever came; the join would otherwise block for good.
    ~OneShotHttpServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/gifs"; }
    // The whole request as received (valid once the client has its answer).
    std::string request() const { return request_; }

  private:
    // Reads one request until its header and body are complete, keeps it and sends the fixed
    // reply. The end is worked out from Content-Length: with the blank line at 120 and a length of
    // 300, want is 120 + 4 + 300 = 424 bytes.
    void Serve() {
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t want = std::string::npos;
        while (true) {
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    size_t at = data.find("Content-Length: ");
                    // Without a length the request is taken to end at the blank line. The 16 skips
                    // the header name, colon and space, and stoul stops at the line end.
                    want = at == std::string::npos
                               ? headerEnd + 4
                               : headerEnd + 4 + std::stoul(data.substr(at + 16));
                }
            }
            // Tested before each recv: the client keeps the connection open while it waits for the
            // reply, so one read too many would leave both sides waiting.
            if (want != std::string::npos && data.size() >= want) break;
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, size_t(n));
        }
        // Stored before the reply goes out, so a client that has its answer can count on a
        // complete request here.
        request_ = data;
        std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                            " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        send(client, reply.data(), reply.size(), 0);
        close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    int status_;
    std::string body_;
    std::string request_;
    std::thread thread_;
};

class ServicesDesktopGiphyUpload : public ::testing::Test {
  protected:
    void SetUp() override {
        servicestest::UseDummySdlDrivers();
        settings.dataFolder = dir.str();
        settings.giphyLinkBase = "https://giphy.com/gifs/";
        gif = (dir.path / "clip.gif").string();
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // an upload opens the file. The success test looks for these same bytes in the request.
        std::ofstream(gif, std::ios::binary) << "GIF89a-fake-bytes";
    }
    struct Outcome {
        bool done = false;
        std::string link, error;
        std::vector<float> progress;
    };
    // Uploads `gif` to `endpoint` with the channel and key, pumping until the answer.
    Outcome Upload(const std::string& endpoint, const std::string& user, const std::string& key) {
        settings.giphyEndpoint = endpoint;
        DesktopServices services(world, settings);
        // Installed ahead of Initialize so that its calls are traced as well.
        services.SetTraceSink([this](const std::string& call, const nlohmann::json& fields) {
            traced.push_back(call + " " + fields.dump());
        });
        services.Initialize();
        Outcome o;
        MobileServices::GiphyUploadCallbacks c;
        c.progress = [&o](float f) { o.progress.push_back(f); };
        c.completed = [&o](std::string link) {
            o.done = true;
            o.link = std::move(link);
        };
        c.failed = [&o](std::string error) {
            o.done = true;
            o.error = std::move(error);
        };
        services.UploadToGiphy(user, key, GiphyUploadParams{gif, "", "korvex, mobile, game", ""},
                               std::move(c));
        // Busy starts with the request and ends with the pumped answer, even when the upload fails
        // for want of a key.
        EXPECT_TRUE(services.IsGiphyBusy());
        // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and this
        // method returns one.
        EXPECT_TRUE(servicestest::WaitFor([&] {
            services.Pump();
            return o.done;
        }));
        EXPECT_FALSE(services.IsGiphyBusy());
        return o;
    }
    void ExpectSecretNowhere(const std::string& secret) {
        for (const std::string& line : traced)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& line : log.lines())
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
    servicestest::TempDir dir;
    engine::World world;
    DesktopSettings settings;
    std::string gif;
    std::vector<std::string> traced;
    // Lives as long as the fixture, so it also captures what the services log while they are being
    // destroyed at the end of Upload.
    engine::LogCapture log;
};

TEST_F(ServicesDesktopGiphyUpload, SuccessPostsTheFormAndAnswersWithTheLink) {
    OneShotHttpServer server(200, R"({"data":{"id":"AbC123xyz"},"meta":{"status":200}})");
    Outcome o = Upload(server.url(), "beadline-channel", "KEY-0123456789");
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.link, "https://giphy.com/gifs/AbC123xyz");
    ASSERT_FALSE(o.progress.empty());
    EXPECT_FLOAT_EQ(o.progress.back(), 1.0f);

    const std::string req = server.request();
    // rfind with position 0 matches at the very start or not at all.
    EXPECT_EQ(req.rfind("POST /v1/gifs HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(req.find("multipart/form-data"), std::string::npos);
    // In a multipart part a blank line separates the headers from the value, so this ties the
    // value to its field.
    EXPECT_NE(req.find("name=\"api_key\"\r\n\r\nKEY-0123456789"), std::string::npos);
    EXPECT_NE(req.find("name=\"username\"\r\n\r\nbeadline-channel"), std::string::npos);
    EXPECT_NE(req.find("name=\"tags\"\r\n\r\nkorvex, mobile, game"), std::string::npos);
    EXPECT_NE(req.find("Content-Type: image/gif"), std::string::npos);
    EXPECT_NE(req.find("GIF89a-fake-bytes"), std::string::npos);
    // The key went to the service and nowhere else.
    ExpectSecretNowhere("KEY-0123456789");
    // The channel name is held to the same rule as the key.
    ExpectSecretNowhere("beadline-channel");
}

TEST_F(ServicesDesktopGiphyUpload, AServerErrorFailsWithItsMessageScrubbedOfTheKey) {
    // The reply repeats the key: the message must reach the caller with the key cut out and the
    // rest intact.
    OneShotHttpServer server(500, R"({"meta":{"msg":"key KEY-0123456789 is over its quota"}})");
    Outcome o = Upload(server.url(), "beadline-channel", "KEY-0123456789");
    EXPECT_TRUE(o.link.empty());
    EXPECT_NE(o.error.find("HTTP 500"), std::string::npos) << o.error;
    EXPECT_NE(o.error.find("is over its quota"), std::string::npos) << o.error;
    EXPECT_EQ(o.error.find("KEY-0123456789"), std::string::npos) << o.error;
    ExpectSecretNowhere("KEY-0123456789");
}

TEST_F(ServicesDesktopGiphyUpload, ARefusedConnectionFailsWithTheReason) {
    int port = 0;
    {
        // Borrows a port number the system considered free; once the server is destroyed, a
        // connection to it is refused.
        OneShotHttpServer closed(200, "{}");
        port = closed.port();
    }  // nothing listens there any more
    // The default upload, with the key from the settings.
    settings.giphyApiKey = "KEY-1";
    // User and key are empty here, so the key in the settings is what gets the upload past the
    // missing-key failure and on to the network.
    Outcome o = Upload("http://127.0.0.1:" + std::to_string(port) + "/v1/gifs", "", "");
    EXPECT_TRUE(o.link.empty());
    EXPECT_NE(o.error.find("could not reach Giphy"), std::string::npos) << o.error;
}

TEST_F(ServicesDesktopGiphyUpload, WithoutAKeyItFailsAtOnceAndConnectsNowhere) {
    OneShotHttpServer server(200, R"({"data":{"id":"never"}})");
    Outcome o = Upload(server.url(), "", "");
    EXPECT_NE(o.error.find("no Giphy API key"), std::string::npos) << o.error;
    // The server is listening all the while, so an empty request shows that nothing was sent, not
    // that nothing could be.
    EXPECT_TRUE(server.request().empty());
}

}  // namespace
