#include "screens/AppInfo.h"

#include "base/Singleton.h"

namespace beadline {

void AppInfo::Start() {
    // Once per instance: a second Start (never expected) must not append the ids twice.
    if (linksCompleted_) return;
    linksCompleted_ = true;
    APPSTORE_LINK += APPSTORE_ID;
    PLAYSTORE_LINK += BUNDLE_ID;
    APPSTORE_SHARE_LINK += APPSTORE_ID;
    PLAYSTORE_SHARE_LINK += BUNDLE_ID;
    FACEBOOK_LINK += FACEBOOK_ID;
    TWITTER_LINK += TWITTER_NAME;
}

}  // namespace beadline
