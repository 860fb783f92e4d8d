<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BacktestText</name>
    <message>
        <source>Plays the rules of the Rules folder, exactly as the main window plays them, over recorded or simulated baccarat shoes, and reports how they fared against the house edge.</source>
        <translation>按主窗口完全相同的玩法，把规则文件夹里的规则放到记录下来的或模拟的百家乐牌靴上去打，并报告它们对赌场优势的表现。</translation>
    </message>
    <message>
        <source>The rule folder (default: the main window&apos;s).</source>
        <translation>规则文件夹（默认：主窗口用的那个）。</translation>
    </message>
    <message>
        <source>Play the shoes recorded in FILE (letters B/P/T or 庄/闲/和, CSV with a result column, or cards).</source>
        <translation>打 FILE 中记录的牌靴（字母 B/P/T 或 庄/闲/和，带结果一栏的 CSV，或者牌）。</translation>
    </message>
    <message>
        <source>Simulate N shoes (default 100000).</source>
        <translation>模拟 N 靴（默认 100000）。</translation>
    </message>
    <message>
        <source>Decks per shoe, 1-8 (default 8).</source>
        <translation>每靴几副牌，1-8（默认 8）。</translation>
    </message>
    <message>
        <source>Cards behind the cut card, N or MIN-MAX (default 14-16).</source>
        <translation>切牌卡后面的牌数，N 或 最小-最大（默认 14-16）。</translation>
    </message>
    <message>
        <source>Seed of the simulated shoes; the same seed deals the same shoes.</source>
        <translation>模拟牌靴的种子；同样的种子发出同样的牌靴。</translation>
    </message>
    <message>
        <source>Threads to play on (default: one per core). The figures do not depend on it.</source>
        <translation>用几个线程来打（默认：每个核一个）。数字与它无关。</translation>
    </message>
    <message>
        <source>Commission on banker wins (default 0.05).</source>
        <translation>庄赢的佣金（默认 0.05）。</translation>
    </message>
    <message>
        <source>No commission: banker wins pay 1:1, a banker win on 6 pays 1:2.</source>
        <translation>免佣：庄赢赔 1:1，庄以 6 点赢赔 1:2。</translation>
    </message>
    <message>
        <source>Keep the road and a pending plan from one shoe to the next (within blocks of 1000 shoes, or within a session).</source>
        <translation>把牌路和没打完的计划从一靴带到下一靴（在每 1000 靴的一块之内，或一场之内）。</translation>
    </message>
    <message>
        <source>Bankroll of a session; a session that loses it is ruined.</source>
        <translation>一场的本金；输光本金的一场算破产。</translation>
    </message>
    <message>
        <source>Shoes per session.</source>
        <translation>每场几靴。</translation>
    </message>
    <message>
        <source>End a session once it is down this much (default: the bankroll).</source>
        <translation>一场输到这么多就停（默认：本金）。</translation>
    </message>
    <message>
        <source>End a session once it is up this much.</source>
        <translation>一场赢到这么多就停。</translation>
    </message>
    <message>
        <source>The table minimum for the best chance of the goal that any way of betting has (default: the rules&apos; smallest stake).</source>
        <translation>计算任何押法达到目标的最大机会时，赌桌的最低注（默认：规则里最小的注码）。</translation>
    </message>
    <message>
        <source>The table maximum for that chance (default: none).</source>
        <translation>计算这个机会时，赌桌的最高注（默认：没有）。</translation>
    </message>
    <message>
        <source>Write the figures as JSON to FILE, or to standard output for -.</source>
        <translation>把数字以 JSON 写到 FILE，为 - 时写到标准输出。</translation>
    </message>
    <message>
        <source>Write a row of figures per rule to FILE, or to standard output for -.</source>
        <translation>每条规则一行数字写到 FILE，为 - 时写到标准输出。</translation>
    </message>
    <message>
        <source>Write a page with pictures to DIR/index.html.</source>
        <translation>把带图的网页写到 DIR/index.html。</translation>
    </message>
    <message>
        <source>Write the shoes played to FILE: as CSV when it ends in .csv, as cards when it ends in .cards, else as letters.</source>
        <translation>把打过的牌靴写到 FILE：以 .csv 结尾时写成 CSV，以 .cards 结尾时写成牌，否则写成字母。</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;.</source>
        <translation>多余的参数“%1”。</translation>
    </message>
    <message>
        <source>--input and --shoes exclude each other: play recorded shoes or simulate them.</source>
        <translation>--input 和 --shoes 只能用一个：要么打记录的牌靴，要么模拟。</translation>
    </message>
    <message>
        <source>--input needs a file.</source>
        <translation>--input 要跟一个文件。</translation>
    </message>
    <message>
        <source>--shoes must be a whole number from 1 to 10^12, not &quot;%1&quot;.</source>
        <translation>--shoes 必须是 1 到 10^12 的整数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--decks must be 1 to 8, not &quot;%1&quot;.</source>
        <translation>--decks 必须是 1 到 8，不能是“%1”。</translation>
    </message>
    <message>
        <source>--cut must be N or MIN-MAX, not &quot;%1&quot;.</source>
        <translation>--cut 必须是 N 或 最小-最大，不能是“%1”。</translation>
    </message>
    <message>
        <source>--seed must be a whole number, not &quot;%1&quot;.</source>
        <translation>--seed 必须是整数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--threads must be 1 to 1024, not &quot;%1&quot;.</source>
        <translation>--threads 必须是 1 到 1024，不能是“%1”。</translation>
    </message>
    <message>
        <source>--commission must be a number from 0 to below 1, not &quot;%1&quot;.</source>
        <translation>--commission 必须是从 0 到小于 1 的数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--commission and --no-commission-6 exclude each other.</source>
        <translation>--commission 和 --no-commission-6 只能用一个。</translation>
    </message>
    <message>
        <source>--bankroll and --shoes-per-session go together.</source>
        <translation>--bankroll 和 --shoes-per-session 要一起用。</translation>
    </message>
    <message>
        <source>--bankroll must be a positive number, not &quot;%1&quot;.</source>
        <translation>--bankroll 必须是正数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--shoes-per-session must be 1 to 1000000, not &quot;%1&quot;.</source>
        <translation>--shoes-per-session 必须是 1 到 1000000，不能是“%1”。</translation>
    </message>
    <message>
        <source>--stop-loss and --goal need --bankroll and --shoes-per-session.</source>
        <translation>--stop-loss 和 --goal 需要 --bankroll 和 --shoes-per-session。</translation>
    </message>
    <message>
        <source>--stop-loss must be a positive number, not &quot;%1&quot;.</source>
        <translation>--stop-loss 必须是正数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--goal must be a positive number, not &quot;%1&quot;.</source>
        <translation>--goal 必须是正数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--min-stake and --max-stake need --goal.</source>
        <translation>--min-stake 和 --max-stake 需要 --goal。</translation>
    </message>
    <message>
        <source>--min-stake must be a positive number, not &quot;%1&quot;.</source>
        <translation>--min-stake 必须是正数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--max-stake must be a positive number, not &quot;%1&quot;.</source>
        <translation>--max-stake 必须是正数，不能是“%1”。</translation>
    </message>
    <message>
        <source>--max-stake must not be below --min-stake.</source>
        <translation>--max-stake 不能小于 --min-stake。</translation>
    </message>
    <message>
        <source>--%1 needs a name.</source>
        <translation>--%1 要跟一个名字。</translation>
    </message>
    <message>
        <source>%1 shoes%2, %3 hands (banker %4, player %5, tie %6), %7 s</source>
        <translation>%1 靴%2，%3 手（庄 %4，闲 %5，和 %6），%7 秒</translation>
    </message>
    <message>
        <source> of %1 (interrupted)</source>
        <translation>（计划 %1 靴，被中断）</translation>
    </message>
    <message>
        <source>rule</source>
        <translation>规则</translation>
    </message>
    <message>
        <source>signals</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>games</source>
        <translation>局</translation>
    </message>
    <message>
        <source>bets</source>
        <translation>注</translation>
    </message>
    <message>
        <source>won</source>
        <translation>赢</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>输</translation>
    </message>
    <message>
        <source>result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>expected</source>
        <translation>期望</translation>
    </message>
    <message>
        <source>game score sim / exact</source>
        <translation>一局战果 模拟/精确</translation>
    </message>
    <message>
        <source>money/game sim / exact</source>
        <translation>每局金额 模拟/精确</translation>
    </message>
    <message>
        <source> FAULT</source>
        <translation> 错误</translation>
    </message>
    <message>
        <source>all rules</source>
        <translation>全部规则</translation>
    </message>
    <message>
        <source>game: one game&apos;s window score and money, simulated over every game started (one open at a
      shoe&apos;s end played on over the next shoe for these columns alone, %1 left open at the end)
      beside the exact distribution under independent hands; z: the simulated money per game
      from the exact one in standard errors (beyond 4 a fault of the run)</source>
        <translation>一局：窗口的一局战果和金额，模拟值按每一局开始的局计（靴结束时仍在进行的局，只为这几栏接着用下一靴的牌打完，
      最后仍有 %1 局没打完），旁边是各手独立时的精确分布；z：模拟的每局金额离精确值几个标准误
      （超过 4 是运行出了错）</translation>
    </message>
    <message>
        <source>result per shoe                %1</source>
        <translation>每靴结果                %1</translation>
    </message>
    <message>
        <source>shoe ends ahead                %1 [%2, %3]</source>
        <translation>赢的靴                  %1 [%2, %3]</translation>
    </message>
    <message>
        <source>observed - expected per shoe   %1</source>
        <translation>每靴实际−期望           %1</translation>
    </message>
    <message>
        <source>max drawdown in a shoe         mean %1, 95% %2, worst %3</source>
        <translation>每靴最大回撤            平均 %1，95% %2，最差 %3</translation>
    </message>
    <message>
        <source>largest stake, losing run      %1, %2</source>
        <translation>最大注、最长连输        %1，%2</translation>
    </message>
    <message>
        <source>%1 %2 (per shoe %3)</source>
        <translation>%1 %2（每靴 %3）</translation>
    </message>
    <message>
        <source>same bets flat at %1</source>
        <translation>同样的注，平注 %1</translation>
    </message>
    <message>
        <source>flat banker every hand         %1 (per shoe %2)</source>
        <translation>每手平注押庄            %1（每靴 %2）</translation>
    </message>
    <message>
        <source>games over with/without result %1 / %2, stopped (stake/score) %3 / %4, unfinished %5, pushes %6</source>
        <translation>结束的局 有/无战果 %1 / %2，中止（注码/范围）%3 / %4，未完 %5，和 %6</translation>
    </message>
    <message>
        <source>sessions of %1 shoes, bankroll %2: %3 sessions, ruin %4 [%5, %6], goal reached %7, mean %8</source>
        <translation>每场 %1 靴，本金 %2：%3 场，破产 %4 [%5, %6]，达到目标 %7，平均 %8</translation>
    </message>
    <message>
        <source>  (the last session, cut short by the end of play, is left out of these)</source>
        <translation>  （最后一场因打完而没满，不算在内）</translation>
    </message>
    <message>
        <source>  goal reached %1 [%2, %3]; the best any way of betting could do: %4 (stakes %5%6, steps of %7)</source>
        <translation>  达到目标 %1 [%2, %3]；任何押法最多能做到：%4（注码 %5%6，每级 %7）</translation>
    </message>
    <message>
        <source> to %1</source>
        <translation> 到 %1</translation>
    </message>
    <message>
        <source> and up</source>
        <translation> 以上</translation>
    </message>
    <message>
        <source>refused: %1: %2</source>
        <translation>不能玩：%1：%2</translation>
    </message>
    <message>
        <source>[%1%2] %3% %4/%5 shoes</source>
        <translation>[%1%2] %3% %4/%5 靴</translation>
    </message>
    <message>
        <source>The rule folder &quot;%1&quot; does not exist.</source>
        <translation>规则文件夹“%1”不存在。</translation>
    </message>
    <message>
        <source>There is no rule in &quot;%1&quot;: 请先输入规则。</source>
        <translation>“%1”中没有规则：请先输入规则。</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; cannot be played; its signal starts no bet, as in the main window: %2
</source>
        <translation>规则“%1”不能玩；和主窗口一样，它的信号不开始任何下注：%2
</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; has a stake that is no number; a game that reaches it stops there: %2
</source>
        <translation>规则“%1”有一个不是数字的注码；打到那里的局就停在那里：%2
</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; has a bet no table takes; it moves the score as in the main window, and counts no bet and no money: %2
</source>
        <translation>规则“%1”有一注赌桌不收；它和主窗口一样改变战果，但不算注也不算钱：%2
</translation>
    </message>
    <message>
        <source>--no-commission-6 needs the banker&apos;s totals, and shoe %1 of &quot;%2&quot; holds results only (B/P/T): record it as cards or as CSV with banker_total.</source>
        <translation>--no-commission-6 要知道庄家的点数，而“%2”的第 %1 靴只记录了结果（B/P/T）：请记录成牌，或者带 banker_total 一栏的 CSV。</translation>
    </message>
    <message>
        <source>recorded shoes: %1
</source>
        <translation>记录的牌靴：%1
</translation>
    </message>
    <message>
        <source>simulated, %1 decks, seed %2
</source>
        <translation>模拟，%1 副牌，种子 %2
</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no cards to export.
</source>
        <translation>“%1”中没有可以导出的牌。
</translation>
    </message>
    <message>
        <source>Cannot make the folder &quot;%1&quot;.</source>
        <translation>建不了文件夹“%1”。</translation>
    </message>
    <message>
        <source>
See --help.
</source>
        <translation>
请看 --help。
</translation>
    </message>
    <message>
        <source>Interrupted: the figures above are those of the %1 shoes played.
</source>
        <translation>被中断：上面的数字是已经打完的 %1 靴的。
</translation>
    </message>
    <message>
        <source>The number of decks must be 1 to 8, not %1.</source>
        <translation>牌的副数必须是 1 到 8，不能是 %1。</translation>
    </message>
    <message>
        <source>The cut card must lie 0 to %1 cards from the end of %2 decks, the nearest place first; %3 to %4 does not.</source>
        <translation>切牌卡必须在 %2 副牌末尾往前 0 到 %1 张牌之间，近的在前；%3 到 %4 不行。</translation>
    </message>
    <message>
        <source>bytes that are not UTF-8</source>
        <translation>不是 UTF-8 的字节</translation>
    </message>
    <message>
        <source>unknown character &quot;%1&quot;</source>
        <translation>不认识的字符“%1”</translation>
    </message>
    <message>
        <source>
%1: %2 more bad entries</source>
        <translation>
%1：还有 %2 处错误</translation>
    </message>
    <message>
        <source> (a line of cards starts with &quot;cards:&quot;)</source>
        <translation>（一行牌要以“cards:”开头）</translation>
    </message>
    <message>
        <source>no cards after &quot;cards:&quot;</source>
        <translation>“cards:”后面没有牌</translation>
    </message>
    <message>
        <source>card %1 of rank %2: eight decks hold %3</source>
        <translation>第 %1 张点数为 %2 的牌：八副牌只有 %3 张</translation>
    </message>
    <message>
        <source>the last %1 card(s) cannot finish a coup</source>
        <translation>最后 %1 张牌凑不成一局</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not %3 to %4</source>
        <translation>%1“%2”不在 %3 到 %4 之间</translation>
    </message>
    <message>
        <source>no result</source>
        <translation>没有结果</translation>
    </message>
    <message>
        <source>unknown result &quot;%1&quot;</source>
        <translation>不认识的结果“%1”</translation>
    </message>
    <message>
        <source>player total</source>
        <translation>闲家点数</translation>
    </message>
    <message>
        <source>banker total</source>
        <translation>庄家点数</translation>
    </message>
    <message>
        <source>player cards</source>
        <translation>闲家牌数</translation>
    </message>
    <message>
        <source>banker cards</source>
        <translation>庄家牌数</translation>
    </message>
    <message>
        <source>result &quot;%1&quot; contradicts the totals %2 (player) and %3 (banker)</source>
        <translation>结果“%1”与点数 %2（闲）和 %3（庄）不符</translation>
    </message>
    <message>
        <source>a banker total without a player total</source>
        <translation>有庄家点数却没有闲家点数</translation>
    </message>
    <message>
        <source>a player total without a banker total</source>
        <translation>有闲家点数却没有庄家点数</translation>
    </message>
    <message>
        <source>the first line names no result column (result, winner or outcome)</source>
        <translation>第一行没有结果一栏（result、winner 或 outcome）</translation>
    </message>
    <message>
        <source>%1: cannot be read: %2</source>
        <translation>%1：读不了：%2</translation>
    </message>
    <message>
        <source>%1: holds no hands</source>
        <translation>%1：里面没有一手牌</translation>
    </message>
    <message>
        <source>%1: shoe %2 has no cards to write</source>
        <translation>%1：第 %2 靴没有可写的牌</translation>
    </message>
    <message>
        <source>%1 (no bet)</source>
        <translation>%1（没有下注）</translation>
    </message>
    <message>
        <source>%1 [%2, %3], sd %4, z = %5, p = %6 (each bet&apos;s own variance)</source>
        <translation>%1 [%2, %3]，标准差 %4，z = %5，p = %6（按各注本身的方差）</translation>
    </message>
    <message>
        <source>Only one of --json -, --csv - and --export - can write to standard output.</source>
        <translation>--json -、--csv - 和 --export - 只能有一个写到标准输出。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no cards to export.</source>
        <translation>“%1”中没有可以导出的牌。</translation>
    </message>
    <message>
        <source>Cannot make a folder beside &quot;%1&quot;: %2</source>
        <translation>在“%1”旁边建不了文件夹：%2</translation>
    </message>
    <message>
        <source> (the report in &quot;%1&quot; is as it was)</source>
        <translation>（“%1”中的报告保持原样）</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source> (nothing was written under that name)</source>
        <translation>（那个文件名下什么也没有写）</translation>
    </message>
    <message>
        <source>it is a link that leads back to itself</source>
        <translation>它是一个又指回自己的链接</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是一个文件夹</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>无法写入“%1”：%2</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>它不是文件夹</translation>
    </message>
    <message>
        <source>There is not enough space on the disk.</source>
        <translation>磁盘已满，空间不够。</translation>
    </message>
</context>
</TS>
