<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BQM</name>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>CHN TOUCH</source>
        <translation>通道触后</translation>
    </message>
    <message>
        <source>PITCH BEND</source>
        <translation>弯音</translation>
    </message>
    <message>
        <source> CC</source>
        <translation> CC</translation>
    </message>
    <message>
        <source> channel</source>
        <translation> 通道</translation>
    </message>
    <message>
        <source> channel pressure</source>
        <translation> 通道触后</translation>
    </message>
    <message>
        <source> PC</source>
        <translation> PC</translation>
    </message>
    <message>
        <source> pitch bend</source>
        <translation> 弯音</translation>
    </message>
    <message>
        <source> type</source>
        <translation> 类型</translation>
    </message>
</context>
<context>
    <name>BQMPage</name>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>Knob %1</source>
        <translation>旋钮 %1</translation>
    </message>
</context>
<context>
    <name>BankTabBar</name>
    <message>
        <source>BANK A</source>
        <translation>A 库</translation>
    </message>
    <message>
        <source>BANK B</source>
        <translation>B 库</translation>
    </message>
    <message>
        <source>BANK C</source>
        <translation>C 库</translation>
    </message>
    <message>
        <source>BANK D</source>
        <translation>D 库</translation>
    </message>
</context>
<context>
    <name>BqmCC</name>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>MIN</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source> min</source>
        <translation> 最小值</translation>
    </message>
    <message>
        <source> max</source>
        <translation> 最大值</translation>
    </message>
</context>
<context>
    <name>BqmPitchBend</name>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>MSB</source>
        <translation>MSB</translation>
    </message>
    <message>
        <source>MIN</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>LSB</source>
        <translation>LSB</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source> MSB min</source>
        <translation> MSB 最小值</translation>
    </message>
    <message>
        <source> MSB max</source>
        <translation> MSB 最大值</translation>
    </message>
    <message>
        <source> LSB min</source>
        <translation> LSB 最小值</translation>
    </message>
    <message>
        <source> LSB max</source>
        <translation> LSB 最大值</translation>
    </message>
</context>
<context>
    <name>Brightness</name>
    <message>
        <source>Luminance</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>level</source>
        <translation>亮度级别</translation>
    </message>
    <message>
        <source>L</source>
        <translation>低</translation>
    </message>
    <message>
        <source>H</source>
        <translation>高</translation>
    </message>
</context>
<context>
    <name>ClipperMSR</name>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source> button %1</source>
        <translation> 按键 %1</translation>
    </message>
</context>
<context>
    <name>ColorDialog</name>
    <message>
        <source>Colour wheel</source>
        <translation>色轮</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
</context>
<context>
    <name>ConnectState</name>
    <message>
        <source>No device found</source>
        <translation>未发现设备</translation>
    </message>
    <message>
        <source>Device connected</source>
        <translation>设备已连接</translation>
    </message>
</context>
<context>
    <name>CusButtonState</name>
    <message>
        <source>MC</source>
        <translation>MC</translation>
    </message>
    <message>
        <source>TC</source>
        <translation>TC</translation>
    </message>
</context>
<context>
    <name>CusTabBar</name>
    <message>
        <source>NOTE</source>
        <translation>音符</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
</context>
<context>
    <name>FunctionGroup</name>
    <message>
        <source>copy A</source>
        <translation>复制 A</translation>
    </message>
    <message>
        <source>copy B</source>
        <translation>复制 B</translation>
    </message>
    <message>
        <source>copy C</source>
        <translation>复制 C</translation>
    </message>
    <message>
        <source>copy D</source>
        <translation>复制 D</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Please select parameter block and fill the text field.</source>
        <translation>请选择参数块并填写文本框。</translation>
    </message>
</context>
<context>
    <name>FunctionPage</name>
    <message>
        <source>Group A</source>
        <translation>A 组</translation>
    </message>
    <message>
        <source>Group B</source>
        <translation>B 组</translation>
    </message>
    <message>
        <source>Group C</source>
        <translation>C 组</translation>
    </message>
    <message>
        <source>Group D</source>
        <translation>D 组</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>HelpDialog</name>
    <message>
        <source>Firmware:</source>
        <translation>固件版本号：</translation>
    </message>
    <message>
        <source>© 2026 Kalvor. All rights reserved.</source>
        <translation>© 2026 Kalvor 版权所有。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>firmware updates</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>SUPPORT CENTER</source>
        <translation>SUPPORT CENTER</translation>
    </message>
    <message>
        <source>进入官网</source>
        <translation>进入官网</translation>
    </message>
    <message>
        <source>微信公众号</source>
        <translation>微信公众号</translation>
    </message>
    <message>
        <source>官方客服</source>
        <translation>官方客服</translation>
    </message>
    <message>
        <source>小红书</source>
        <translation>小红书</translation>
    </message>
    <message>
        <source>哔哩哔哩</source>
        <translation>哔哩哔哩</translation>
    </message>
    <message>
        <source>Kalvor PC Control for %1</source>
        <extracomment>%1 is the operating system: Linux, Windows, macOS</extracomment>
        <translation>Kalvor PC控制面板 %1客户端</translation>
    </message>
</context>
<context>
    <name>HidFirmwareUpdate</name>
    <message>
        <source>The firmware file has %1 bytes, more than the %2 an update takes</source>
        <translation>固件文件有 %1 字节，超过升级可接受的 %2 字节</translation>
    </message>
    <message>
        <source>The firmware file is missing, unreadable or empty</source>
        <translation>固件文件不存在、无法读取或为空</translation>
    </message>
    <message>
        <source>The controller stopped answering during the update</source>
        <translation>升级过程中控制器停止响应</translation>
    </message>
</context>
<context>
    <name>HidUpdateWorker</name>
    <message>
        <source>No controller in update mode was found</source>
        <translation>未找到处于升级模式的控制器</translation>
    </message>
    <message>
        <source>The controller stopped taking data</source>
        <translation>控制器停止接收数据</translation>
    </message>
    <message>
        <source>The controller does not answer</source>
        <translation>控制器没有响应</translation>
    </message>
    <message>
        <source>The controller refused to erase its firmware</source>
        <translation>控制器拒绝擦除其固件</translation>
    </message>
    <message>
        <source>There is no firmware to send</source>
        <translation>没有可发送的固件</translation>
    </message>
</context>
<context>
    <name>KnobSwitchGroup</name>
    <message>
        <source>Knobs</source>
        <translation>旋钮</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>START</source>
        <translation>起始</translation>
    </message>
    <message>
        <source>ASC/DES</source>
        <translation>升序/降序</translation>
    </message>
    <message>
        <source>Asc</source>
        <translation>升序</translation>
    </message>
    <message>
        <source>Des</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>MIN</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>PITCH BEND</source>
        <translation>弯音</translation>
    </message>
    <message>
        <source>MSB MIN</source>
        <translation>MSB 最小值</translation>
    </message>
    <message>
        <source>MSB MAX</source>
        <translation>MSB 最大值</translation>
    </message>
    <message>
        <source>LSB MIN</source>
        <translation>LSB 最小值</translation>
    </message>
    <message>
        <source>LSB MAX</source>
        <translation>LSB 最大值</translation>
    </message>
</context>
<context>
    <name>KnockGroup</name>
    <message>
        <source>PADs</source>
        <translation>打击垫</translation>
    </message>
    <message>
        <source>NOTE</source>
        <translation>音符</translation>
    </message>
    <message>
        <source>START</source>
        <translation>起始</translation>
    </message>
    <message>
        <source>ASC/DES</source>
        <translation>升序/降序</translation>
    </message>
    <message>
        <source>Asc</source>
        <translation>升序</translation>
    </message>
    <message>
        <source>Des</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>CHOOSE</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>PARAM</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>red</source>
        <translation>红</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>green</source>
        <translation>绿</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>蓝</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>stm (*.stm)</source>
        <translation>stm (*.stm)</translation>
    </message>
    <message>
        <source>The preset could not be saved to %1.</source>
        <translation>无法将预设保存到 %1。</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>The preset %1 could not be opened.</source>
        <translation>无法打开预设 %1。</translation>
    </message>
    <message>
        <source>Error prompt</source>
        <translation>错误提示</translation>
    </message>
    <message>
        <source>The current device is occupied</source>
        <translation>当前设备被占用</translation>
    </message>
    <message>
        <source>Unsaved Changes</source>
        <translation>未保存的更改</translation>
    </message>
    <message>
        <source>The configuration has changes that were neither saved to a preset nor sent to the controller.</source>
        <translation>配置有更改，既未保存为预设，也未发送到控制器。</translation>
    </message>
    <message>
        <source>Save them as a preset before quitting?</source>
        <translation>退出前将其保存为预设吗？</translation>
    </message>
    <message>
        <source>Save As Preset</source>
        <translation>保存为预设</translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation>不保存并退出</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Presets (*.stm *.json)</source>
        <translation>预设 (*.stm *.json)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
</context>
<context>
    <name>MyFtp</name>
    <message>
        <source>No firmware was offered for download</source>
        <translation>没有可供下载的固件</translation>
    </message>
    <message>
        <source>The firmware cannot be saved on this computer</source>
        <translation>无法在此电脑上保存固件</translation>
    </message>
    <message>
        <source>The firmware server sent a description that cannot be read</source>
        <translation>固件服务器发送的描述无法读取</translation>
    </message>
    <message>
        <source>The firmware server does not answer</source>
        <translation>固件服务器没有应答</translation>
    </message>
    <message>
        <source>The firmware server offered a file that cannot be downloaded</source>
        <translation>固件服务器提供的文件无法下载</translation>
    </message>
    <message>
        <source>The downloaded firmware is damaged</source>
        <translation>下载的固件已损坏</translation>
    </message>
    <message>
        <source>The firmware server cannot be reached</source>
        <translation>无法连接固件服务器</translation>
    </message>
    <message>
        <source>The firmware server refused the login</source>
        <translation>固件服务器拒绝登录</translation>
    </message>
    <message>
        <source>The firmware server does not have the firmware</source>
        <translation>固件服务器上没有该固件</translation>
    </message>
    <message>
        <source>No controller is connected</source>
        <translation>未连接控制器</translation>
    </message>
    <message>
        <source>The connection to the firmware server was dropped</source>
        <translation>与固件服务器的连接已断开</translation>
    </message>
    <message>
        <source>The firmware server is too slow</source>
        <translation>固件服务器速度太慢</translation>
    </message>
    <message>
        <source>The firmware server gave no length or hash to check the download by</source>
        <translation>固件服务器未提供用于校验下载的长度或哈希值</translation>
    </message>
</context>
<context>
    <name>MyMenuBar</name>
    <message>
        <source>Kalvor Quintrel M70 Editor</source>
        <translation>Kalvor Quintrel M70 编辑器</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Recent Presets</source>
        <translation>最近的预设</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Send To Hardware</source>
        <translation>发送到硬件</translation>
    </message>
    <message>
        <source>Get From Hardware</source>
        <translation>从硬件获取</translation>
    </message>
    <message>
        <source>Restore The Default</source>
        <translation>恢复默认设置</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Open Userguide   Ctrl+H</source>
        <translation>打开用户指南   Ctrl+H</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>PadKey</name>
    <message>
        <source>Pad %1</source>
        <translation>打击垫 %1</translation>
    </message>
    <message>
        <source> note number</source>
        <translation> 音符编号</translation>
    </message>
    <message>
        <source> controller number</source>
        <translation> 控制器编号</translation>
    </message>
    <message>
        <source> program number</source>
        <translation> 音色编号</translation>
    </message>
    <message>
        <source>KEY</source>
        <translation>键值</translation>
    </message>
    <message>
        <source> note</source>
        <translation> 音符</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source> channel</source>
        <translation> 通道</translation>
    </message>
    <message>
        <source> mode</source>
        <translation> 模式</translation>
    </message>
    <message>
        <source> colour</source>
        <translation> 颜色</translation>
    </message>
    <message>
        <source> type</source>
        <translation> 类型</translation>
    </message>
</context>
<context>
    <name>PadPage</name>
    <message>
        <source>PAD</source>
        <translation>打击垫</translation>
    </message>
</context>
<context>
    <name>ParameterSettingPage</name>
    <message>
        <source>SEND TO HARDWARE</source>
        <translation>发送到硬件</translation>
    </message>
    <message>
        <source>GET FROM HARDWARE</source>
        <translation>从硬件获取</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Note repeat tempo</source>
        <translation>音符重复速度</translation>
    </message>
    <message>
        <source>TIME DIV</source>
        <translation>时值</translation>
    </message>
    <message>
        <source>Note repeat time division</source>
        <translation>音符重复时值</translation>
    </message>
    <message>
        <source>SWING</source>
        <translation>摇摆</translation>
    </message>
    <message>
        <source>Note repeat swing</source>
        <translation>音符重复摇摆</translation>
    </message>
    <message>
        <source>GATE</source>
        <translation>音长</translation>
    </message>
    <message>
        <source>Note repeat gate</source>
        <translation>音符重复音长</translation>
    </message>
    <message>
        <source>NOTE REPEAT</source>
        <translation>音符重复</translation>
    </message>
    <message>
        <source>Sequencer tempo</source>
        <translation>音序器速度</translation>
    </message>
    <message>
        <source>REC Marquee</source>
        <translation>录音跑马灯</translation>
    </message>
    <message>
        <source>Record marquee</source>
        <translation>录音跑马灯</translation>
    </message>
    <message>
        <source>SEQUENCER</source>
        <translation>音序器</translation>
    </message>
    <message>
        <source>FIX VEL VALUE</source>
        <translation>固定力度值</translation>
    </message>
    <message>
        <source>Fixed velocity</source>
        <translation>固定力度</translation>
    </message>
    <message>
        <source>PAD CURVE</source>
        <translation>打击垫曲线</translation>
    </message>
    <message>
        <source>Velocity curve</source>
        <translation>力度曲线</translation>
    </message>
</context>
<context>
    <name>PresetFile</name>
    <message>
        <source>The file is empty.</source>
        <translation>文件为空。</translation>
    </message>
    <message>
        <source>The file ends after %1 of the %2 bytes of a preset&apos;s tag.</source>
        <translation>文件在预设标记的 %2 个字节中仅有 %1 个便已结束。</translation>
    </message>
    <message>
        <source>Byte %1 of the file is 0x%2; a setting is never above 0x7F.</source>
        <translation>文件的第 %1 个字节为 0x%2；设置值从不超过 0x7F。</translation>
    </message>
    <message>
        <source>The file is a JSON document, but not a whole preset in the form the editor writes:</source>
        <translation>该文件是 JSON 文档，但不是编辑器所写格式的完整预设：</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>另有 %1 项</translation>
    </message>
    <message>
        <source>The file is larger than %1 MiB, more than any preset.</source>
        <translation>文件大于 %1 MiB，超过任何预设的大小。</translation>
    </message>
</context>
<context>
    <name>Pressure</name>
    <message>
        <source>Clipper</source>
        <translation>限幅</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>START</source>
        <translation>起始</translation>
    </message>
    <message>
        <source>ASC/DES</source>
        <translation>升序/降序</translation>
    </message>
    <message>
        <source>Asc</source>
        <translation>升序</translation>
    </message>
    <message>
        <source>Des</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>MIN</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>PITCH BEND</source>
        <translation>弯音</translation>
    </message>
    <message>
        <source>MSB MIN</source>
        <translation>MSB 最小值</translation>
    </message>
    <message>
        <source>MSB MAX</source>
        <translation>MSB 最大值</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>固件名称:</source>
        <translation>固件名称:</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>版本号:</translation>
    </message>
    <message>
        <source>当前已是最新版本，无需升级!</source>
        <translation>当前已是最新版本，无需升级!</translation>
    </message>
    <message>
        <source>固件升级失败！</source>
        <translation>固件升级失败！</translation>
    </message>
    <message>
        <source>固件升级成功！</source>
        <translation>固件升级成功！</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>检测到新的固件版本，请确认是否升级</source>
        <translation>检测到新的固件版本，请确认是否升级</translation>
    </message>
    <message>
        <source>当前已是最新版本，无需升级</source>
        <translation>当前已是最新版本，无需升级</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>固件升级</translation>
    </message>
</context>
<context>
    <name>TrackPage</name>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>PITCH BEND</source>
        <translation>弯音</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>Fader %1</source>
        <translation>推子 %1</translation>
    </message>
</context>
<context>
    <name>Trans</name>
    <message>
        <source>TargetLanguage</source>
        <translation>简体中文</translation>
    </message>
</context>
<context>
    <name>WalkingBelt</name>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>MMC</source>
        <translation>MMC</translation>
    </message>
    <message>
        <source> number</source>
        <translation> 编号</translation>
    </message>
    <message>
        <source> mode</source>
        <translation> 模式</translation>
    </message>
    <message>
        <source> channel</source>
        <translation> 通道</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source> type</source>
        <translation> 类型</translation>
    </message>
</context>
<context>
    <name>WalkingBeltPage</name>
    <message>
        <source>Start button</source>
        <translation>播放键</translation>
    </message>
    <message>
        <source>Stop button</source>
        <translation>停止键</translation>
    </message>
    <message>
        <source>Record button</source>
        <translation>录音键</translation>
    </message>
    <message>
        <source>MMC</source>
        <translation>MMC</translation>
    </message>
</context>
<context>
    <name>WriteVerifier</name>
    <message>
        <source>Configuration Not Stored</source>
        <translation>配置未保存到控制器</translation>
    </message>
    <message>
        <source>The controller holds other values than were sent:</source>
        <translation>控制器保存的值与发送的不同：</translation>
    </message>
    <message>
        <source>%1: sent %2, controller holds %3</source>
        <translation>%1：已发送 %2，控制器保存为 %3</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>另有 %1 项</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Succeeded in sending data</source>
        <translation>发送数据成功</translation>
    </message>
    <message>
        <source>Failed to send data</source>
        <translation>发送数据失败</translation>
    </message>
    <message>
        <source>Getting data succeeded</source>
        <translation>获取数据成功</translation>
    </message>
    <message>
        <source>Failed to get data</source>
        <translation>获取数据失败</translation>
    </message>
</context>
</TS>
