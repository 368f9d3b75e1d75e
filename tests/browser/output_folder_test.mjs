// The index page's links followed in headless Chromium from every kind of output folder:
// the text folder itself (spelt two ways, or reached through a link, which must give today's
// page byte for byte), a child, the parent, a sibling, a deeper cousin, and a text folder
// whose own name needs escaping. Each link is opened as the reader would open it, and must
// show its file.
//
//   node output_folder_test.mjs BRENFOLD_CLI
//
// Exit 0 passed, 1 failed, 77 skipped (no Chromium). BRENFOLD_REPORT=1 prints how many links
// of each page failed and passes anyway, to measure a build.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';


// The files of a text folder: a path below it, and the text its page shows.
const FILES = [
  'a.txt',
  'letters/b.htm',
  'letters/deeper/c.txt',
  'sub dir & co/100% #1 what?.txt',
  'café 日本.txt',
];

// Output folders, relative to the scratch folder; `same`: the page must be today's, as
// written into the text folder by its plain name.
const CASES = [
  { title: 'the text folder', text: 'docs', output: 'docs', same: true },
  { title: 'the text folder spelt another way', text: 'docs', output: 'docs/./letters/../', same: true },
  { title: 'a link to the text folder', text: 'docs', output: 'docs link', same: true },
  { title: 'the text folder through a link', text: 'docs link', output: 'docs', same: true },
  { title: 'a child', text: 'docs', output: 'docs/letters' },
  { title: 'a grandchild', text: 'docs', output: 'docs/letters/deeper' },
  { title: 'the parent', text: 'docs', output: '.' },
  { title: 'a sibling', text: 'docs', output: 'out' },
  { title: 'a link to a sibling', text: 'docs', output: 'out link' },
  { title: 'a sibling, the text folder through a link', text: 'docs link', output: 'out' },
  { title: 'a deeper cousin', text: 'docs', output: 'a/b/c' },
  { title: 'a text folder with a name to escape', text: 'Text Folder 100% #1 ?x & é', output: 'out' },
  { title: 'a text folder with a name to escape, from above', text: 'Text Folder 100% #1 ?x & é', output: '.' },
];

const VARIANTS = [
  { title: 'brenfold', args: [] },
  { title: 'brenfold-legacy', args: ['--legacy'] },
];

function makeTree(scratch) {
  for (const folder of ['docs', 'Text Folder 100% #1 ?x & é']) {
    FILES.forEach((relative, i) => {
      const target = path.join(scratch, folder, relative);
      fs.mkdirSync(path.dirname(target), { recursive: true });
      fs.writeFileSync(target, `${folder}: file ${i}\n`);
    });
  }
  fs.mkdirSync(path.join(scratch, 'out'));
  fs.mkdirSync(path.join(scratch, 'a/b/c'), { recursive: true });
  fs.symlinkSync('docs', path.join(scratch, 'docs link'));
  fs.symlinkSync('out', path.join(scratch, 'out link'));
}

// Runs in the page: every link as the browser resolves it.
function links() {
  return [...document.querySelectorAll('a')].map((a) => a.href);
}

function shownText() {
  return document.body ? document.body.innerText : '';
}

function run(cli, args, cwd) {
  const env = { ...process.env, LC_ALL: 'C.UTF-8' };
  const result = spawnSync(cli, args, { cwd, env, encoding: 'utf8' });
  if (result.status !== 0) {
    fail(`brenfold-cli ${args.join(' ')}: exit ${result.status ?? result.signal}: ${result.stderr}`);
  }
}

async function main() {
  const cli = process.argv[2] && path.resolve(process.argv[2]);
  if (!cli) fail('usage: node output_folder_test.mjs BRENFOLD_CLI');
  const report = process.env.BRENFOLD_REPORT === '1';
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-output-folder-'));
  const failures = [];
  let browser;
  try {
    makeTree(scratch);
    try {
      browser = await Browser.launch(chromium);
    } catch (error) {
      skip(`chromium (${chromium}) cannot start: ${error.message}`);
    }
    const tab = await browser.newPage();
    let broken = 0;
    let followed = 0;
    for (const variant of VARIANTS) {
      // Today's page, written into the text folder by its plain name.
      run(cli, [...variant.args, 'docs', 'docs'], scratch);
      const today = fs.readFileSync(path.join(scratch, 'docs', 'mstext.htm'));
      for (const c of CASES) {
        const label = `${variant.title}, ${c.title} (${c.text} into ${c.output})`;
        run(cli, [...variant.args, c.text, c.output], scratch);
        const pagePath = path.join(scratch, c.output, 'mstext.htm');
        const page = fs.readFileSync(pagePath);
        if (c.same && !page.equals(today)) failures.push(`${label}: the page is not today's page`);
        await tab.goto(new URL(`file://${fs.realpathSync(pagePath)}`).href);
        const hrefs = await tab.evaluate(links);
        if (hrefs.length !== FILES.length) failures.push(`${label}: ${hrefs.length} links for ${FILES.length} files`);
        const textFolder = fs.realpathSync(path.join(scratch, c.text));
        const expected = new Set(FILES.map((relative, i) => `${path.basename(textFolder)}: file ${i}`));
        let pageBroken = 0;
        for (const href of hrefs) {
          ++followed;
          let shown = null;
          try {
            await tab.goto(href);
            shown = (await tab.evaluate(shownText)).trim();
          } catch (error) {
            shown = `(${error.message})`;
          }
          if (expected.has(shown)) {
            expected.delete(shown);
          } else {
            ++pageBroken;
            failures.push(`${label}: the link ${href} shows ${JSON.stringify(shown)}`);
          }
        }
        broken += pageBroken;
        if (report) console.log(`${label}: ${pageBroken} of ${hrefs.length} links broken`);
      }
    }
    console.log(`${followed - broken} of ${followed} links opened their files`);
  } finally {
    if (browser) await browser.close();
    removeScratch(scratch, failures);
  }
  reportFailures(report ? [] : failures);  // a report lists the broken links and passes
}

runTest(main);
