// The headless chromium the web benchmarks drive: Debian's (or $BEADLINE_CHROMIUM), drawing
// WebGL with SwiftShader, on a fresh profile of its own, so that a warm load is warm only from
// the benchmark's own loads. close() ends the browser and removes the profile.
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

async function launchBrowser(name) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `beadline-${name}-`));
  const browser = await puppeteer.launch({
    executablePath: process.env.BEADLINE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--mute-audio', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  browser.closeAndClean = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

module.exports = { launchBrowser };
