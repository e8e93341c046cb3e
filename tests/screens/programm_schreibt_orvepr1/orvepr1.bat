CLS
D:
CD \WERKZEUG
call TOOL.BAT a;b $(x) |c
D:
CD \
ORVELLED 
D:
CD \
